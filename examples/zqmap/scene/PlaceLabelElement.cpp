/*
 * Places and draws point labels in three stages. Attach collects, measures and sorts the
 * candidates, PlaceLabels picks those that fit together at one scale and rotation, and Render
 * draws the picked ones each frame. m_placed points into m_candidates, so the candidates must not
 * change between placing and drawing.
 */
#include "PlaceLabelElement.h"

#include <algorithm>

#include "MapScene.h"

namespace zqmap {

using ZQ_Common::CZQRect;

void PlaceLabelElement::Attach(MapScene& scene, const std::string& layer) {
    LabelElement::Attach(scene, layer);
    m_candidates.clear();
    m_placed.clear();
    for (const LayerRef& ref : m_refs) {
        for (const TileFeature& f : ref.layer->features) {
            if (f.type != TileFeature::Point || !InOwnTile(ref, f)) continue;
            const MapStyle::LabelClass* style = scene.Style().Label(layer, f);
            const std::string name = scene.LabelText(f);
            if (!style || name.empty()) continue;
            Candidate c{f.parts.front().front(), style, style->font, ZQ_Common::CZQCommonFun::StrToWstr(name, 0),
                        0, 0, f.IntProperty("localrank", 99)};
            if (!scene.MeasureText(c.font, c.text, c.width, c.height)) continue;
            m_candidates.push_back(c);
        }
    }
    // Placement is first come, first served, so this order decides which label wins a collision:
    // lower priority value, then lower local rank (99 when the tag is missing). Text and position
    // settle ties, so the outcome does not hang on tile order.
    std::stable_sort(m_candidates.begin(), m_candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.style->priority != b.style->priority) return a.style->priority < b.style->priority;
        if (a.localRank != b.localRank) return a.localRank < b.localRank;
        if (a.text != b.text) return a.text < b.text;
        return a.at.x < b.at.x || (a.at.x == b.at.x && a.at.y < b.at.y);
    });
}

void PlaceLabelElement::PlaceLabels(LabelPlacer& placer, double zoom) {
    m_placed.clear();
    for (const Candidate& c : m_candidates) {
        if (zoom < c.style->minZoom) continue;
        double x, y;
        placer.ToWorld(c.at, x, y);
        // The margin keeps neighbours apart: a 40 by 12 text reserves 46 by 16.
        const double hw = c.width / 2.0 + 3, hh = c.height / 2.0 + 2;
        if (placer.TryPlace({{x - hw, y - hh, x + hw, y + hh}})) m_placed.push_back(&c);
    }
}

void PlaceLabelElement::Render(ZQ_Common::CZQMapRender* render, CZQRect*) {
    if (!Visible() || !m_scene) return;
    const ViewWindow& w = m_scene->Window();
    ZQ_Common::CZQMapView* view = w.View();
    const int width = static_cast<int>(view->Width()), height = static_cast<int>(view->Height());
    for (const Candidate* c : m_placed) {
        tagPOINT p = view->GpToVp(c->at);
        if (w.Mode3D()) {
            // This compares flat screen positions, so it must come before View2DTo3D replaces p.
            if (p.y > height - 1 || p.y < w.FlatTop()) continue;
            p = view->View2DTo3D(p);
            if (p.y < 80) continue;
        }
        CZQRect rect(p.x - c->width / 2, p.y - c->height / 2, p.x - c->width / 2 + c->width + 1,
                     p.y - c->height / 2 + c->height + 1);
        if (rect.right < 0 || rect.bottom < 0 || rect.left >= width || rect.top >= height) continue;
        // These tests precede TryPlace so that a label that will not be drawn takes no room in the
        // shared screen placer.
        if (w.Covered(rect) || m_scene->KeptClear(rect)) continue;
        if (w.Mode3D() &&
            !m_scene->ScreenLabels().TryPlace({{double(rect.left), double(rect.top), double(rect.right),
                                                double(rect.bottom)}}))
            continue;
        // DrawTextW takes a non-const font pointer, while the candidate is const here, hence the
        // copy.
        ZQ_Common::CZQFont font = c->font;
        render->DrawTextW(rect, c->text, &font, ALIGN_CENTER_MIDDLE);
    }
}

}  // namespace zqmap
