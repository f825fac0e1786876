// A line layer: solid lines, casings and dashes.
#pragma once

#include <vector>

#include "StyleLayerElement.h"

namespace zqmap {

/// Draws the layer's lines (and the rings of its polygons) at `line-width`
/// pixels of the flat picture, truncated, at least 1:
/// - solid lines with Polyline, handed to the renderer only over their
///   visible runs of segments;
/// - with `line-gap-width` a casing: PolylineBound as wide as the gap plus
///   a line width on each side (in perspective the renderer draws the bound
///   itself, at the gap's width); a style draws the fill above it with a
///   layer of its own;
/// - with `line-dasharray` DrawDashedline, dash and gap lengths in line
///   widths as the format defines them, rounded to whole pixels, the
///   pattern starting at each line's first point so it stays put under
///   scrolling.
/// Polygon rings are drawn closed, less the edges tiles add where they cut
/// a polygon (DrawRing). `line-opacity` makes the colour translucent; `line-cap` and `line-join`
/// are the drawing library's own (its lines end and join round).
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
        bool draw = true;
    };
    void Evaluate(const zqstyle::StyleContext& c, const zqstyle::StyleFeature* f, Paint& p);
    void DrawFeature(ZQ_Common::CZQMapRender* render, const TileFeature& f, const ZQ_Common::CZQRectDouble& tile,
                     const Paint& p);
    /// A polygon's ring as a line, closed, without the stretches that run
    /// wholly outside its own tile: tiles cut polygons at their buffer's
    /// edge, and the neighbouring tile draws the buffer's part itself.
    void DrawRing(ZQ_Common::CZQMapRender* render, const TileFeature::Path& ring, const ZQ_Common::CZQRectDouble& tile,
                  unsigned int width, unsigned int drawn, const Paint& p);

    std::vector<int> m_dashes;
    std::vector<double> m_pattern;
    /// A polygon ring closed for the dashed-line call.
    std::vector<ZQ_Common::CZQPointDouble> m_closed;
    /// A part with its far vertices left out (DistanceDetail::Simplify).
    std::vector<ZQ_Common::CZQPointDouble> m_simplified;
};

}  // namespace zqmap
