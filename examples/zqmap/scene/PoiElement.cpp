/*
 * Turns point features into candidates with a symbol and a measured name, chooses those that find
 * room, and draws the chosen ones. Attach fills and sorts the candidates, PlaceLabels offers them
 * to the placer in that order, and Render draws what was accepted. m_placed holds pointers into
 * m_candidates, so the candidate list must not change between placing and drawing; Attach empties
 * both.
 */
#include "PoiElement.h"

#include <algorithm>

#include "MapScene.h"
#include "SymbolSet.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRect;

namespace {
const int kHalf = SymbolSet::kSymbolSize / 2;
}

void PoiElement::Attach(MapScene& scene, const std::string& layer) {
    LabelElement::Attach(scene, layer);
    m_candidates.clear();
    m_placed.clear();
    for (const LayerRef& ref : m_refs) {
        for (const TileFeature& f : ref.layer->features) {
            if (f.type != TileFeature::Point || !InOwnTile(ref, f)) continue;
            const MapStyle::LabelClass* style = scene.Style().Label(layer, f);
            if (!style) continue;
            MapStyle::SymbolClass symbol = scene.Style().Symbol(f);
            // Stations and airports take a fixed symbol, whatever the style lookup above returned.
            if (layer == "rail_station_label") symbol = {0x50505A, MapStyle::SymbolClass::Train};
            if (layer == "airport_label") symbol = {0x4670B8, MapStyle::SymbolClass::Plane};
            Candidate c{f.parts.front().front(),
                        style,
                        style->font,
                        scene.Symbols().Symbol(symbol),
                        ZQ_Common::CZQCommonFun::StrToWstr(scene.LabelText(f), 0),
                        0,
                        0,
                        f.IntProperty("scalerank", 9),
                        f.IntProperty("localrank", 99)};
            // A name that cannot be measured is dropped, but the point stays and shows its symbol
            // alone.
            if (!c.text.empty() && !scene.MeasureText(c.font, c.text, c.width, c.height)) c.text.clear();
            m_candidates.push_back(c);
        }
    }
    // Text and position break ties between equal ranks, so the order does not hang on the order of
    // the tiles. Features without ranks sort late, with 9 and 99 as defaults.
    std::stable_sort(m_candidates.begin(), m_candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.scaleRank != b.scaleRank) return a.scaleRank < b.scaleRank;
        if (a.localRank != b.localRank) return a.localRank < b.localRank;
        if (a.text != b.text) return a.text < b.text;
        return a.at.x < b.at.x || (a.at.x == b.at.x && a.at.y < b.at.y);
    });
}

// The name's box comes last, and Render relies on that. A name 41 wide gets a half width of 22.5,
// which leaves 2 pixels free on either side.
std::vector<LabelPlacer::Box> PoiElement::Boxes(const Candidate& c, double x, double y) {
    std::vector<LabelPlacer::Box> boxes = {{x - kHalf - 2, y - kHalf - 2, x + kHalf + 2, y + kHalf + 2}};
    if (!c.text.empty()) {
        const double hw = c.width / 2.0 + 2;
        boxes.push_back({x - hw, y + kHalf + 1, x + hw, y + kHalf + 3 + c.height});
    }
    return boxes;
}

void PoiElement::PlaceLabels(LabelPlacer& placer, double zoom) {
    m_placed.clear();
    for (const Candidate& c : m_candidates) {
        if (zoom < c.style->minZoom) continue;
        double x, y;
        placer.ToWorld(c.at, x, y);
        if (placer.TryPlace(Boxes(c, x, y))) m_placed.push_back(&c);
    }
}

void PoiElement::Render(ZQ_Common::CZQMapRender* render, CZQRect*) {
    if (!Visible() || !m_scene) return;
    const ViewWindow& w = m_scene->Window();
    ZQ_Common::CZQMapView* view = w.View();
    const int width = static_cast<int>(view->Width()), height = static_cast<int>(view->Height());
    for (const Candidate* c : m_placed) {
        tagPOINT p = view->GpToVp(c->at);
        if (w.Mode3D()) {
            // The perspective renderer draws an image only when its flat
            // point is on the surface.
            if (p.x < 0 || p.x >= width || p.y < 0 || p.y > height - 1) continue;
            p = view->View2DTo3D(p);
            if (p.y < 80) continue;
        }
        const std::vector<LabelPlacer::Box> boxes = Boxes(*c, p.x, p.y);
        // The last box is the lower one, or the symbol's own if there is no name, so its y1 is the
        // bottom of the whole label.
        const LabelPlacer::Box& all = boxes.back();
        const CZQRect extent(p.x - std::max(kHalf, c->width / 2) - 2, p.y - kHalf - 2,
                             p.x + std::max(kHalf, c->width / 2) + 2, ZQ_Common::ZQTrunc(all.y1) + 1);
        if (extent.right < 0 || extent.bottom < 0 || extent.left >= width || extent.top >= height) continue;
        if (w.Covered(extent) || m_scene->KeptClear(extent)) continue;
        // This test comes last so that a label already skipped above does not compete for room on
        // the screen.
        if (w.Mode3D() && !m_scene->ScreenLabels().TryPlace(boxes)) continue;
        CZQPointDouble at = c->at;
        render->DrawImageCenter(at, c->symbol, nullptr);
        if (!c->text.empty()) {
            CZQRect rect(p.x - c->width / 2, p.y + kHalf + 2, p.x - c->width / 2 + c->width + 1,
                         p.y + kHalf + 3 + c->height);
            ZQ_Common::CZQFont font = c->font;
            render->DrawTextW(rect, c->text, &font, ALIGN_CENTER_TOP);
        }
    }
}

}  // namespace zqmap
