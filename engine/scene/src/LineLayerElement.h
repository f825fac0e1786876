// A line layer: solid lines, casings and dashes.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CasingGap.h"
#include "StyleLayerElement.h"

namespace zqmap {

/// Draws the layer's lines (and the rings of its polygons) at `line-width`
/// pixels of the flat picture, truncated, at least 1:
/// - solid lines top-down with DrawPolyline, one stroke per visible run of
///   segments with the style's `line-cap` and `line-join` (the format's
///   defaults, butt and miter, when the style sets none); in perspective
///   with Polyline, whose segments narrow with depth and end and join round;
/// - with `line-gap-width` two lines of `line-width` either side of a gap:
///   top-down one DrawHollowPolyline as wide as the gap and both lines, its
///   gap as CasingGap sets it (none under an opaque road a later layer
///   draws in it: the casing is drawn whole, so no seam shows); in
///   perspective PolylineBound (the renderer draws the bound itself, at the
///   gap's width), which the fill above covers;
/// - `line-blur` top-down fades a solid line from its edge inwards over the
///   blur's pixels (LineBlur: strokes of the colour laid over each other);
///   dashed, patterned and perspective lines are drawn unblurred;
/// - `line-offset` moves each line sideways by its pixels (positive: right
///   of the direction of travel; corners mitred, PathOffset), and
///   `line-translate` shifts it by pixels of the flat picture, with the map
///   or, with the `viewport` anchor, along the screen's axes;
/// - with `line-dasharray` dash and gap lengths in line widths as the
///   format defines them, rounded to whole pixels, the pattern starting at
///   each line's first point so it stays put under scrolling: top-down
///   DrawDashedPolyline (in integers; dashes end flat and join as
///   `line-join` says), in perspective DrawDashedline (flat ends, round
///   joins); with sub-pixel placement, flat ends and mitred corners one
///   strip along the line whose dashes fade in at their ends
///   (DrawSoftDashedPolyline, from zoom 4), otherwise each dash its own
///   polyline at its exact length (DashRuns), butt-ended unless the style
///   rounds them.
/// - with sub-pixel placement butt-ended lines are cut to their own tile
///   (PathClip), whose neighbour draws its buffer's copy.
/// - with `line-pattern` the sprite's image repeated along the line in place
///   of the colour (an image the sprite lacks leaves the line unpainted,
///   with one warning naming it): with sub-pixel placement painted pixel by
///   pixel as the reference paints it (DrawPatternPolyline: at the image's
///   own size across the line, starting again at each line's first point
///   in each tile, each tile within its bounds), with whole pixels one
///   PatternPolygon per segment (DrawPatterned);
/// Polygon rings are drawn closed, less the edges tiles add where they cut
/// a polygon (DrawRing). `line-opacity` makes the colour translucent.
class LineLayerElement : public StyleLayerElement {
public:
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

protected:
    bool Draws(const TileFeature& f) const override { return f.type != TileFeature::Point; }

private:
    struct Paint {
        unsigned long colour = 0;
        double width = 1;
        double gap = 0;
        double offset = 0;
        double blur = 0;
        double opacity = 1;
        /// Pixels of one unit of line-dasharray: the line's width at the
        /// zoom level below, grown with the map to the frame's zoom (the
        /// dashes keep their length on the ground between whole zooms).
        double dashUnit = 1;
        /// How much the map has grown since the zoom level below (1 … 2).
        double grown = 1;
        /// Pixels either side of a dash's end over which it fades in.
        double dashRamp = 1;
        /// Whether dashes are drawn as one strip with soft ends.
        bool softDashes = true;
        /// The line-pattern image, drawn in place of the colour.
        ZQ_Common::CPixelBuffer* image = nullptr;
        bool draw = true;
        /// Worked out once per evaluation rather than per feature: the
        /// whole pixels drawn (casing included), the pixels line-offset
        /// moves a line by (rounded up), whether there is an offset and a gap,
        /// and the gap's whole pixels.
        unsigned int drawnWidth = 1;
        int offsetPixels = 0;
        bool offsetSet = false;
        bool casing = false;
        unsigned int gapPixels = 1;
    };
    void Evaluate(const zqstyle::StyleContext& c, const zqstyle::StyleFeature* f, Paint& p);
    void DrawFeature(ZQ_Common::CZQMapRender* render, const TileFeature& f, const ZQ_Common::CZQRectDouble& tile,
                     const Paint& p);
    /// DrawFeature's solid lines top-down: each visible run one stroke with
    /// the style's ends and corners; after a scroll only the runs that reach
    /// into the uncovered strips.
    /// A line of line-pattern with whole pixels: each segment a rectangle `width` pixels
    /// across with the image repeated along it, its rows along the line,
    /// centred across it, at its pixel size (the sheet's pixel ratio), the
    /// repeat continuing from segment to segment.
    void DrawPatterned(ZQ_Common::CZQMapRender* render, const TileFeature::Path& path, const Paint& p,
                       unsigned int width);
    /// The pixels in which the reference counts the distance along a line
    /// of `tile` (patterns and dashes are placed by it).
    double StepAlong(const ZQ_Common::CZQRectDouble& tile) const;
    /// Top-down: `parts` are the feature's paths, moved by at most `moved`
    /// pixels (line-offset, line-translate) from `f.parts`, whose boxes cull them.
    /// Translucent lines with butt ends are cut to their tile.
    void DrawFlat(ZQ_Common::CZQMapRender* render, const TileFeature& f, const ZQ_Common::CZQRectDouble& tile,
                  const std::vector<TileFeature::Path>& parts, int moved, const Paint& p, unsigned int width);
    /// A polygon's ring as a line, closed, without the stretches that run
    /// wholly outside its own tile: tiles cut polygons at their buffer's
    /// edge, and the neighbouring tile draws the buffer's part itself.
    void DrawRing(ZQ_Common::CZQMapRender* render, const TileFeature::Path& ring, const ZQ_Common::CZQRectDouble& tile,
                  unsigned int width, unsigned int drawn, const Paint& p);

    /// A dashed path: top-down in whole pixels one DrawDashedPolyline with
    /// the pattern in m_dashes; with sub-pixel placement each dash its own
    /// polyline (DashRuns) cut to its tile; in perspective the renderer's
    /// dashed line. `start`: with sub-pixel placement, the pixels of the
    /// pattern passed at the first point; `ring`: the points are a polygon's
    /// closed ring.
    void DrawDashed(ZQ_Common::CZQMapRender* render, const ZQ_Common::CZQPointDouble* points, size_t count,
                    const ZQ_Common::CZQRectDouble& tile, const Paint& p, unsigned int width, double start = 0,
                    bool ring = false);

    ZQ_Common::CGraphics::LineCap m_cap = ZQ_Common::CGraphics::LINE_CAP_BUTT;
    ZQ_Common::CGraphics::LineJoin m_join = ZQ_Common::CGraphics::LINE_JOIN_MITER;
    /// The line-pattern images the sprite lacks, named once each.
    std::set<std::string> m_missing;
    /// The casing's gap, read from the style once.
    std::unique_ptr<CasingGap> m_gap;
    const zqstyle::StyleLayer* m_gapFor = nullptr;
    std::vector<int> m_dashes;
    std::vector<double> m_pattern;
    /// The pattern in pixels for DashRuns, a path to cut and a dash's points.
    std::vector<double> m_dashPixels;
    TileFeature::Path m_dashPath, m_dash;
    /// The overlaps at a run's sharp corners (SharpCorners), reused from run to run.
    std::vector<TileFeature::Path> m_overlaps;
    /// A polygon ring closed for the dashed-line call.
    std::vector<ZQ_Common::CZQPointDouble> m_closed;
    /// This frame's line-translate as a geographic shift, and its pixels.
    double m_moveX = 0, m_moveY = 0;
    int m_shift = 0;
    /// The feature's parts moved by line-offset and line-translate.
    std::vector<TileFeature::Path> m_placed;
    /// A part with its far vertices left out (DistanceDetail::Simplify).
    std::vector<ZQ_Common::CZQPointDouble> m_simplified;
    /// A run cut to its tile (PathClip).
    TileFeature::Path m_clipRun;
};

}  // namespace zqmap
