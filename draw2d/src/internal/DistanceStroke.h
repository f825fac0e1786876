// Rasterising a stroked polyline by each pixel's distance from its centre line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fixed26.h"
#include "SpanBlender.h"

namespace ZQ_Common {
namespace Draw2DInternal {

/// Draws an open polyline of a given width at each vertex straight into
/// pixels, without building an outline: each pixel near a segment takes its
/// coverage from its centre's distance d to the centre line, full within
/// half the width less half a pixel, none beyond half the width plus half a
/// pixel and linear between (a blur widens that ramp inwards). The line is
/// antialiased across its width only: butt and square ends, and the clip,
/// cut hard (a pixel is in when its centre is; beyond a polyline's own end
/// the coverage then fades out within half a pixel), so two lines that meet
/// end to end leave no seam, and neither do the pieces of one line. Round
/// caps and joins fade by the distance from their vertex; at a miter join
/// each segment's body reaches the corner's bisector, so the edges meet at
/// the miter's point; a bevel join fades by the distance from its cut too.
///
/// A polyline is one coverage union: every piece (body, join, cap) raises
/// the pixels of a coverage mask to its own coverage (the largest wins, none
/// is summed), and the mask is blended once at the end through SpanBlender,
/// so a translucent line is blended once where its pieces overlap. A gap
/// (a hollow band along the centre) is the same polyline at the gap's width
/// taken out of the mask afterwards.
///
/// Everything is integer arithmetic: 26.6 points and widths, distances in
/// 2^-30 pixels stepped from pixel to pixel by additions (no division per
/// pixel, an integer square root only on the antialiased rim of a round
/// cap or join), one division or two per segment. Only the rows near each
/// piece are visited, and on each row only the pixels near it: the work
/// follows the covered pixels, not the surface. Every target draws the same
/// pixels.
///
/// One per surface: the mask and scratch arrays grow to the largest clip
/// drawn into and are then reused, so a stroke allocates nothing.
class DistanceStroke {
public:
    enum Cap { CapButt, CapRound, CapSquare };
    enum Join { JoinMiter, JoinRound, JoinBevel };

    /// How the polyline is drawn. gap: the width of a band along the centre
    /// left clear (26.6; 0 or at least the width: none). blur: how much wider
    /// than a pixel the antialiasing ramp is (26.6). crisp: no antialiasing,
    /// a pixel is in when its centre lies within half the width (a road
    /// casing's solid rim).
    struct Style {
        Cap cap = CapButt;
        Join join = JoinMiter;
        int64_t gap = 0;
        int64_t blur = 0;
        bool crisp = false;
    };

    /// Draws count points (26.6) with the full width widths[i] at point i
    /// (26.6; null: `width` at every point), interpolated linearly along each
    /// segment, in premultiplied `colour` over the target's pixels within its
    /// clip. Repeated points are left out; a polyline whose points all
    /// coincide is a dot (round: a disc, square: a square, butt: nothing).
    /// A miter longer than twice the width becomes a bevel. Widths are
    /// limited to 2^14 pixels; points anywhere in the int64 range are cut to
    /// the clip's neighbourhood first.
    void Draw(const Fixed26* points, const int64_t* widths, size_t count, int64_t width, const Style& style,
              uint32_t colour, const SpanBlender::Target& target);

    /// Pieces of a polyline within reach of the clip, after cutting: the
    /// point and its half width (26.6).
    struct Vertex {
        int64_t x, y, r;
    };
    /// A segment's direction: unit vector in 2^-24 and length (26.6).
    struct Direction {
        int64_t ux, uy, length;
    };
    /// Where a segment's body ends at one of its vertices. Across the
    /// segment (an end, or a round or bevel join's outer side) the body
    /// stops `ext` (fine) beyond the vertex; along the corner's bisector
    /// (mx, my, unit in 2^-24, pointing along the line; a miter join, and
    /// the inner side of the others) it stops where the next segment's
    /// body starts, so that the two meet without overlap or gap.
    struct End {
        enum Kind { Across, Bisector, Split } kind = Across;
        int64_t ext = 0;
        int64_t mx = 0, my = 0;
        /// Split: the sign of `across` on the corner's inner side.
        int64_t inner = 0;
        /// Bisector and Split: how far (26.6) past the vertex the body
        /// may reach on the outer side.
        int64_t reach = 0;
        /// Across: how far beyond the cut (fine) the coverage fades out.
        int64_t fade = 0;
        /// The corner's own piece (a round or bevel join at the vertex).
        enum Piece { PieceNone, PieceDisc, PieceBevel } piece = PieceNone;
    };

private:
    /// The coverage ramp of the stroke being drawn.
    struct Ramp {
        int64_t rho;   // its width in 2^-30 pixels
        uint32_t k;    // 255 × 2^16 / its width in 2^-12 pixels
        uint32_t cap;  // the most a pixel takes (a line below a pixel wide: less)
        bool crisp;
    };

    void Run(const Vertex* v, size_t n, bool capStart, bool capEnd, bool inner);
    template <bool Inner>
    void Body(const Vertex& a, const Vertex& b, const Direction& d, const End& start, const End& end);
    template <bool Inner>
    void Disc(const Vertex& v);
    template <bool Inner>
    void Bevel(const Vertex& v, const Direction& d1, const Direction& d2);
    /// The rows of the convex polygon x, y (n ≤ 6 points, 26.6) within the
    /// clip, each with the range of pixels whose centres may lie in it.
    template <class Row>
    void Rows(const int64_t* x, const int64_t* y, int n, Row row);
    uint32_t Cover(int64_t e) const;
    template <bool Inner>
    void Put(int32_t px, int32_t py, uint32_t c);
    void Extend(int32_t py, int32_t lo, int32_t hi);
    void Blend(uint32_t colour, const SpanBlender::Target& target);

    // The clip and the coverage mask over it, zero outside a Draw.
    int32_t m_left = 0, m_top = 0, m_right = -1, m_bottom = -1, m_width = 0;
    std::vector<uint8_t> m_mask;
    // Per mask row the pixels touched (inclusive; empty when lo > hi), and
    // the rows touched.
    std::vector<int32_t> m_lo, m_hi;
    int32_t m_rowLo = 0, m_rowHi = -1;
    Ramp m_ramp{};
    Style m_style;
    std::vector<Vertex> m_run;
    std::vector<Direction> m_dirs;
    std::vector<End> m_ends;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
