// Points of interest, stations and airports: a symbol and a name.
#pragma once

#include <string>
#include <vector>

#include "LabelElement.h"
#include "MapStyle.h"

namespace zqmap {

/// Draws the symbol of each point (poi_label, rail_station_label,
/// airport_label) centred on it with DrawImageCenter, and its name under
/// the symbol with DrawTextW. Symbol and name are placed together or not
/// at all, by the data's scale rank and local rank. The symbols are drawn
/// by the program (SymbolSet). After a scroll the top-down renderer draws
/// images in full, so symbols wholly under the scroll copy are skipped.
class PoiElement : public LabelElement {
public:
    void Attach(MapScene& scene, const std::string& layer) override;
    void PlaceLabels(LabelPlacer& placer, double zoom) override;
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

private:
    /// A point with its symbol image and measured name.
    struct Candidate {
        ZQ_Common::CZQPointDouble at;
        const MapStyle::LabelClass* style;
        ZQ_Common::CZQFont font;
        ZQ_Common::CPixelBuffer* symbol;
        std::wstring text;
        int width;
        int height;
        int scaleRank;
        int localRank;
    };
    /// The symbol's box and the name's box below it, around a point.
    static std::vector<LabelPlacer::Box> Boxes(const Candidate& c, double x, double y);

    std::vector<Candidate> m_candidates;
    std::vector<const Candidate*> m_placed;
};

}  // namespace zqmap
