#include "FillLayerElement.h"

#include "MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRect;
using zqstyle::StyleColour;
using zqstyle::StyleProperty;

void FillLayerElement::Render(ZQ_Common::CZQMapRender* render, CZQRect*) {
    if (!m_scene) return;
    const zqstyle::StyleContext c = m_scene->Context();
    if (!DrawnAt(c)) return;
    const zqstyle::StyleExpression& colour = m_style->Get(StyleProperty::FillColor);
    const zqstyle::StyleExpression& opacity = m_style->Get(StyleProperty::FillOpacity);
    const bool outlined = m_style->Set(StyleProperty::FillOutlineColor);
    const zqstyle::StyleExpression& outline = m_style->Get(StyleProperty::FillOutlineColor);
    const bool perFeature = colour.FeatureDependent() || opacity.FeatureDependent() ||
                            (outlined && outline.FeatureDependent());
    TileStyleFeature& adapter = m_scene->Adapter();
    auto evaluate = [&](const zqstyle::StyleFeature* f, unsigned long& fill, unsigned long& line, bool& draw) {
        const double a = opacity.Number(c, f, 1);
        const StyleColour col = colour.Colour(c, f, StyleColour());
        draw = a > 0 && col.a > 0;
        fill = col.ToZQ(a);
        line = outlined ? outline.Colour(c, f, col).ToZQ(a) : fill;
    };
    unsigned long fill = 0, line = 0;
    bool draw = true;
    if (!perFeature) {
        evaluate(nullptr, fill, line, draw);
        if (!draw) return;
    }
    const ViewWindow& w = m_scene->Window();
    for (size_t r = 0; r < m_refs.size(); ++r) {
        if (m_features[r].empty() || !w.Intersects(m_refs[r].bounds)) continue;
        for (const TileFeature* f : m_features[r]) {
            if (!w.Intersects(f->bounds)) continue;
            if (!w.Mode3D()) {
                const CZQRect box = w.PixelBox(f->bounds, 1);
                // Under a pixel across (the box holds the one-pixel margin).
                if (box.right - box.left < 3 && box.bottom - box.top < 3) continue;
                if (w.Covered(box)) continue;
            }
            if (!Passes(*f, c)) continue;
            if (perFeature) {
                adapter.Bind(f);
                evaluate(&adapter, fill, line, draw);
                if (!draw) continue;
            }
            for (const TileFeature::Path& ring : f->fills)
                render->Polygon(const_cast<CZQPointDouble*>(ring.data()), static_cast<unsigned int>(ring.size()), fill);
            if (!outlined) continue;
            for (const TileFeature::Path& ring : f->parts) {
                if (ring.size() < 2) continue;
                render->Polyline(const_cast<CZQPointDouble*>(ring.data()), static_cast<unsigned int>(ring.size()), 1, line);
                render->Line(ring.back(), ring.front(), 1, line);
            }
        }
    }
}

}  // namespace zqmap
