// Road names written along their roads.
#pragma once

#include <string>
#include <vector>

#include "LabelElement.h"
#include "MapStyle.h"

namespace zqmap {

/// Names from the road_label layer, written along a fairly straight stretch
/// of the road with DrawTextAlongLine, left to right so they read upright.
/// The stretch is chosen in world pixels (see LabelPlacer), nearest the
/// middle of the road first; a name already placed nearby is not repeated.
/// The element hands the renderer only the stretch, with a spacing so large
/// that the label appears once. In perspective the stretch is re-measured
/// on screen every frame (depth shortens it) and checked against the other
/// labels of the frame.
class RoadLabelElement : public LabelElement {
public:
    void Attach(MapScene& scene, const std::string& layer) override;
    void PlaceLabels(LabelPlacer& placer, double zoom) override;
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

    /// Pattern spacing handed to DrawTextAlongLine: longer than any path.
    static const unsigned int kSpacing = 1000000;
    /// Free pixels before and after the label on its stretch.
    static const int kPad = 4;

private:
    /// A named road line, measured once: its text, advance and height.
    struct Candidate {
        const TileFeature* feature;
        const MapStyle::LabelClass* style;
        ZQ_Common::CZQFont font;
        std::wstring text;
        int advance;
        int height;
        int classRank;
        int length;
    };
    /// An accepted label: its road part, middle and the stretch it runs along.
    struct Placed {
        const Candidate* candidate;
        size_t part;
        /// Arc length of the label's middle along the part, in world pixels.
        double middle;
        std::vector<ZQ_Common::CZQPointDouble> path;
        ZQ_Common::CZQRectDouble bounds;
    };
    void Draw3D(ZQ_Common::CZQMapRender* render, const Placed& p);
    /// True when the label's stretch meets the scene's KeepClear rectangle.
    bool KeptClear(const Placed& p) const;

    std::vector<Candidate> m_candidates;
    std::vector<Placed> m_placed;
};

}  // namespace zqmap
