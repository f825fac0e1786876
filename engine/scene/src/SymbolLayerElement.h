// A symbol layer: labels and icons, at points or along lines.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "IconLook.h"
#include "StyleLayerElement.h"

namespace zqmap {

/// Draws a symbol layer's labels (`text-field`) and icons (`icon-image`,
/// from the scene's sprite):
/// - `symbol-placement: point`: the icon (as IconLook makes it: colour and
///   halo of a signed-distance icon, opacity, offset, rotation, stretched
///   over the text by icon-text-fit) centred on the point with
///   DrawImageCenter and the text with DrawTextW, placed by `text-anchor`
///   and `text-offset` (centred, or beside the icon); a text broken into
///   lines by `text-max-width` (TextLines) is drawn line by line,
///   `text-line-height` apart and placed by `text-justify`. A polygon's
///   label sits at the middle of its first ring's box, a line's at its
///   middle vertex. Top-down, `icon-translate` and `text-translate` move
///   what is drawn, not what collides. Icon and text are placed together; with `text-optional`
///   the icon alone when the text does not fit, with `icon-optional` the
///   text alone.
/// - `symbol-placement: line`: anchors every `symbol-spacing` pixels of the
///   feature's tile along the line (the tile's pieces of one name joined,
///   MergeLines), the first half the label and two ems from the start, the
///   middle when none fits; at each anchor the text along the line with
///   DrawTextAlongLine on a fairly straight stretch, left to right so it
///   reads upright, or, for an icon with text (a shield) or
///   `text-rotation-alignment: viewport`, icon and text upright as at a
///   point. Icons without text (one-way arrows) are repeated every
///   `symbol-spacing` screen pixels with DrawImageAlongLine, turned with the
///   line, outside the collision placement: they are marks on the road, as
///   its dashes are, and drawn in every frame (a device rule: the
///   reference places each as a label).
///
/// Labels are placed in world pixels once per scale and rotation (see
/// LabelPlacer), in `symbol-sort-key` order and then in the features'
/// order in their tiles, against the
/// labels of every layer above this one: a scrolled frame shows exactly the
/// labels of a full redraw. Only the candidates of the placement's area are
/// tried, found through their tiles. Zoom-dependent layout (text size, a zoom filter)
/// is evaluated at the placement's zoom. In perspective a per-frame screen
/// placer removes labels that depth squeezes together, labels above
/// perspective row 80 are left out, and point labels shrink with distance
/// as names along lines do (a zoom-dependent `text-size` at the local zoom
/// of the label's point). A point label, like a name along a line, is drawn
/// whole or not at all: icon, text and halo on the screen (see LabelFit).
/// Labels keep clear of the scene's KeepClear rectangle.
///
/// Device rules, kept where the style format's reference renderer does
/// otherwise: a label is whole or absent (the reference lets the screen's
/// edge cut it), a scroll keeps the labels of the last full frame (the
/// reference places again as the map moves and fades labels in and out),
/// only the labels near the view are placed, and one-way arrows are drawn
/// outside the collision placement.
class SymbolLayerElement : public StyleLayerElement {
public:
    void Bind(MapScene& scene, const zqstyle::StyleLayer& layer) override;
    void PlaceLabels(LabelPlacer& placer, double zoom) override;
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

    /// Pattern spacing handed to DrawTextAlongLine: longer than any path.
    static constexpr unsigned int kSpacing = 1000000;
    /// Free pixels before and after a label on its stretch.
    static constexpr int kPad = 4;

private:
    /// A feature that may carry a symbol, read once at Bind.
    struct Candidate {
        const TileFeature* feature;
        /// The rectangle of the feature's own tile (without its buffer).
        const ZQ_Common::CZQRectDouble* tile;
        ZQ_Common::CZQPointDouble at;
        std::string text;
        std::string icon;
        double sortKey;
        /// Which of the scene's tiles the feature came from.
        size_t ref;
        /// The feature's place in its tile's layer.
        uint32_t order;
        /// Its lines: the feature's own parts, or for a name along lines
        /// the tile's pieces of that name joined end to start (MergeLines).
        const std::vector<TileFeature::Path>* parts;
        ZQ_Common::CZQRectDouble bounds;
    };
    /// Joins the line candidates of one tile that carry the same text and
    /// meet end to start into one line each (a street drawn as many ways),
    /// so a name is placed along the whole street: the first piece's
    /// candidate keeps the joined lines, the others are dropped.
    void MergeLines();
    /// The candidates of one tile, in placement order, and the box of
    /// their anchors (lines: of their bounds), so that a placement skips
    /// the tiles its area does not meet.
    struct TileCandidates {
        ZQ_Common::CZQRectDouble box;
        std::vector<uint32_t> ids;
    };
    /// True when the candidate may have a label in the placement's area.
    bool InArea(const Candidate& c, const LabelPlacer& placer) const;
    /// A placed point symbol: the anchor, the icon and the text with its
    /// rectangle relative to the anchor's pixel.
    /// One line of a label of several, relative to the text's rectangle.
    struct TextLine {
        std::wstring text;
        int x, y, width, height;
    };
    struct PlacedPoint {
        const Candidate* candidate;
        /// The icon as drawn (see IconLook) and its own pixels relative to
        /// the anchor's pixel.
        ZQ_Common::CPixelBuffer* icon;
        int ix0, iy0, ix1, iy1;
        ZQ_Common::CZQFont font;
        std::wstring text;
        /// Two or more lines, each drawn on its own (text-justify,
        /// text-line-height); empty for a label of one line.
        std::vector<TextLine> lines;
        int rx0, ry0, rx1, ry1;
        AlignType align;
        /// Collision boxes relative to the anchor's pixel.
        std::vector<LabelPlacer::Box> boxes;
        /// Where it stands: the candidate's anchor, or one along its line.
        ZQ_Common::CZQPointDouble at;
    };
    /// A placed label along a line: its part, middle and stretch.
    struct PlacedLine {
        const Candidate* candidate;
        ZQ_Common::CZQFont font;
        std::wstring text;
        int advance;
        int height;
        size_t part;
        double middle;
        std::vector<ZQ_Common::CZQPointDouble> path;
        ZQ_Common::CZQRectDouble bounds;
    };

    /// Places the candidate's icon and text upright at `at`; false when
    /// neither is placed.
    bool PlacePoint(LabelPlacer& placer, const Candidate& c, const zqstyle::StyleContext& ctx,
                    const ZQ_Common::CZQPointDouble& at);
    /// Places text of size w × h by `text-anchor` and `text-offset`: sets the
    /// point's text rectangle and alignment, returns its collision box.
    LabelPlacer::Box LayOutText(const zqstyle::StyleContext& ctx, int w, int h, PlacedPoint& p);
    void PlaceAlong(LabelPlacer& placer, const Candidate& c, const zqstyle::StyleContext& ctx, double zoom);
    bool MakeText(const Candidate& c, const zqstyle::StyleContext& ctx, ZQ_Common::CZQFont& font, std::wstring& text,
                  int& width, int& height, std::vector<TextLine>* lines = nullptr);
    void RenderPoints(ZQ_Common::CZQMapRender* render);
    /// With sub-pixel placement top-down: `icon` centred on the exact
    /// position of `at`, resampled there or (not `resample`) on the nearest
    /// whole pixels.
    void DrawIconExactly(ZQ_Common::CZQMapRender* render, const ZQ_Common::CZQPointDouble& at,
                         const ZQ_Common::CPixelBuffer& icon, bool resample, const PlacedPoint& placed,
                         const zqstyle::StyleContext& ctx);
    void RenderLines(ZQ_Common::CZQMapRender* render);
    void RenderIconsAlong(ZQ_Common::CZQMapRender* render, const zqstyle::StyleContext& c);
    void DrawAlong3D(ZQ_Common::CZQMapRender* render, const PlacedLine& p);
    bool KeptClear(const PlacedLine& p) const;
    /// The icon of a point symbol as drawn; with text placed in `p` and
    /// icon-text-fit, stretched over that text.
    /// `shiftX`, `shiftY`: IconLook::Style's, for a signed-distance icon
    /// drawn between whole pixels.
    IconLook::Result IconFor(const Candidate& c, const zqstyle::StyleContext& ctx, const PlacedPoint* p = nullptr,
                             double shiftX = 0, double shiftY = 0);
    /// The sprite's icon scaled by icon-size (for icons along lines).
    ZQ_Common::CPixelBuffer* PlainIcon(const Candidate& c, const zqstyle::StyleContext& ctx, double* size = nullptr);

    bool m_line = false;
    /// Along lines, icon and text stand upright at the anchors (shields:
    /// an icon with text, or text-rotation-alignment viewport).
    bool m_upright = false;
    bool m_iconsAlong = false;
    std::vector<Candidate> m_candidates;
    /// The joined lines MergeLines made (a deque: candidates point into it).
    std::deque<std::vector<TileFeature::Path>> m_merged;
    /// [ref] → indices into m_candidates (non-empty only for labels).
    std::vector<TileCandidates> m_tileCandidates;
    /// The candidates of one placement, scratch.
    std::vector<uint32_t> m_near;
    std::vector<PlacedPoint> m_points;
    std::vector<PlacedLine> m_lines;
    /// [ref] → candidates of that tile, for icons along lines (drawn per frame).
    std::vector<std::vector<const Candidate*>> m_byRef;
    /// [candidate] → the style's filter at the zoom it was last tested at,
    /// for icons along lines: its result depends on the feature and the
    /// zoom alone, and a pan or scroll draws frame after frame at one zoom.
    struct FilterMemo {
        double zoom;
        bool passes;
    };
    std::vector<FilterMemo> m_filterMemo;
    /// Passes() through m_filterMemo.
    bool PassesAt(const Candidate& c, const zqstyle::StyleContext& ctx);
    std::vector<std::string> m_missingIcons;
    IconLook m_looks;
};

}  // namespace zqmap
