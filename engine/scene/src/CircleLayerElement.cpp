#include "CircleLayerElement.h"

#include <cmath>

#include "ZQ_Common/Scene/MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using zqstyle::StyleColour;
using zqstyle::StyleProperty;

void CircleLayerElement::Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) {
    if (!m_scene) return;
    const zqstyle::StyleContext frame = m_scene->Context();
    if (!DrawnInFrame(frame)) return;
    const ViewWindow& w = m_scene->Window();
    ZQ_Common::CZQMapView* view = w.View();
    TileStyleFeature& adapter = m_scene->Adapter();
    const int sides = 16;
    m_ring.resize(sides);
    for (size_t r = 0; r < m_refs.size(); ++r) {
        if (m_features[r].empty() || !w.Intersects(m_refs[r].bounds)) continue;
        for (const TileFeature* f : m_features[r]) {
            zqstyle::StyleContext c;
            if (!w.Intersects(f->bounds) || !FeatureContext(f->bounds, frame, c) || !Passes(*f, c)) continue;
            adapter.Bind(f);
            const double radius = m_style->Number(StyleProperty::CircleRadius, c, &adapter);
            const double opacity = m_style->Number(StyleProperty::CircleOpacity, c, &adapter);
            const double stroke = m_style->Number(StyleProperty::CircleStrokeWidth, c, &adapter);
            if (!(radius > 0 && radius < 1000) || !(opacity > 0)) continue;
            const int margin = ZQ_Common::ZQTrunc(radius + stroke) + 1;
            if (w.Covered(f->bounds, margin)) continue;
            const unsigned long fill = m_style->Colour(StyleProperty::CircleColor, c, &adapter).ToZQ(opacity);
            for (const TileFeature::Path& p : f->parts) {
                const CZQPointDouble at = p.front();
                for (int k = 0; k < sides; ++k) {
                    const double t = 2 * 3.14159265358979323846 * k / sides;
                    m_ring[k] = CZQPointDouble(at.x + radius * std::cos(t) * view->ScaleX(),
                                               at.y + radius * std::sin(t) * view->ScaleY());
                }
                render->Polygon(m_ring.data(), sides, fill);
                if (stroke >= 0.5) {
                    const unsigned long line =
                        m_style->Colour(StyleProperty::CircleStrokeColor, c, &adapter).ToZQ(opacity);
                    const unsigned int width = static_cast<unsigned int>(std::max(1, ZQ_Common::ZQTrunc(stroke)));
                    render->Polyline(m_ring.data(), sides, width, line);
                    render->Line(m_ring.back(), m_ring.front(), width, line);
                }
            }
        }
    }
}

}  // namespace zqmap
