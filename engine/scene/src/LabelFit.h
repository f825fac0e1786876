// Where a label along a path may be drawn whole.
#pragma once

#include <map>
#include <vector>

#include "LabelPlacer.h"
#include "ZQMap.h"

namespace zqmap {

/// A label along a path (and a point label) is drawn whole or not at all: the drawing library
/// places text only over the visible part of a path, so a stretch that runs
/// off the screen would show a cut name ("ao Phraya Express Boat"), and the
/// perspective renderer drops segments above its top cut row.
///
/// Top-down, a frame drawn in full shows the labels whose segments (grown
/// by half the label's height) lie on the screen. A scrolled frame cannot
/// add one: the map object copies the previous picture over everything but
/// the exposed strips after the elements have drawn, so a label drawn then
/// would keep only its part in the strips. So a scrolled frame shows
/// exactly the labels of the last full frame, moved with the picture (they
/// leave over the edge as the map under them does), and names that came
/// into view appear whole at the next full frame. The last full frame's
/// screen is followed per renderer, so two maps sharing a scene keep their
/// own. A checker comparing a scroll with a full redraw of the same view
/// hands that redraw the screen the scroll started from (FitIn).
///
/// In perspective (every frame is drawn in full), the label's boxes must lie
/// below the top cut row and inside the screen's columns and rows.
class LabelFit {
public:
    /// The perspective renderer's top cut row: nothing along lines is drawn above it.
    static constexpr int kTopCutRow = 80;

    /// Follows the scroll of the frame `render` is about to draw: a full
    /// frame starts again from its own screen, a top-down scroll moves the
    /// last full frame's screen with the picture.
    void BeginFrame(ZQ_Common::CZQMapRender* render);
    /// Top-down: true when the label along the geographic `path` (grown by
    /// `reach` pixels) may be drawn in the frame `render` draws.
    bool FitsTopDown(ZQ_Common::CZQMapRender* render, const std::vector<ZQ_Common::CZQPointDouble>& path,
                     int reach) const;
    /// Top-down: the same for a point label's pixel rectangle in this
    /// frame (icon, text and halo), under the same rule.
    bool FitsTopDown(ZQ_Common::CZQMapRender* render, const ZQ_Common::CZQRect& box) const;
    /// For a checker: the next top-down frames take their labels from this
    /// screen rectangle rather than from the last full frame's; an empty
    /// rectangle (the default) ends that.
    void FitIn(const ZQ_Common::CZQRect& screen) { m_fitIn = screen; }

    /// True when every vertex of the geographic path, converted by the view
    /// and grown by `reach` pixels, lies inside `area` (so does every
    /// segment: the area is convex).
    static bool PathInside(ZQ_Common::CZQMapView* view, const std::vector<ZQ_Common::CZQPointDouble>& path, int reach,
                           const ZQ_Common::CZQRect& area);
    /// The perspective rule: every box inside columns 0 … width − 1 and
    /// rows kTopCutRow … height − 1, in the picture's rows (a renderer's
    /// offset moves them on the screen: the caller takes it off `height`).
    static bool FitsPerspective(const std::vector<LabelPlacer::Box>& boxes, int width, int height);
    /// The geographic point under perspective screen point (x, y), through
    /// the view's inverse projection; false where no ground is seen.
    static bool GroundPoint(ZQ_Common::CZQMapView* view, double x, double y, ZQ_Common::CZQPointDouble& geo);

private:
    /// The screen the labels of the frame `render` draws must lie in.
    ZQ_Common::CZQRect TopDownScreen(ZQ_Common::CZQMapRender* render) const;

    /// Per renderer: where the last full frame's screen lies now, as the
    /// offset of its top-left corner in this frame's pixels.
    std::map<const ZQ_Common::CZQMapRender*, tagPOINT> m_sinceFull;
    ZQ_Common::CZQRect m_fitIn{0, 0, -1, -1};
};

}  // namespace zqmap
