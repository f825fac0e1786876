// Names of cities, towns, suburbs and villages.
#pragma once

#include <string>
#include <vector>

#include "LabelElement.h"
#include "MapStyle.h"

namespace zqmap {

/// Place names from the place_label layer, centred on their point with
/// DrawTextW, in the style's font for the place type. Placed first of all
/// labels: cities, then towns, suburbs, villages and hamlets, each by the
/// data's local rank. A point is taken from its own tile only (tiles repeat
/// their neighbours' points in their buffers).
class PlaceLabelElement : public LabelElement {
public:
    void Attach(MapScene& scene, const std::string& layer) override;
    void PlaceLabels(LabelPlacer& placer, double zoom) override;
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

private:
    /// A named place point, measured once.
    struct Candidate {
        ZQ_Common::CZQPointDouble at;
        const MapStyle::LabelClass* style;
        ZQ_Common::CZQFont font;
        std::wstring text;
        int width;
        int height;
        int localRank;
    };
    std::vector<Candidate> m_candidates;
    std::vector<const Candidate*> m_placed;
};

}  // namespace zqmap
