// The drawing surface: an off-screen image that every map frame is drawn into.
#pragma once

#include <cstdint>
#include <string>

#include "AlignType.h"
#include "PixelBuffer.h"
#include "ZQDraw2DExport.h"
#include "ZQFont.h"
#include "ZQPlatform.h"
#include "ZQPoint.h"
#include "ZQRect.h"

namespace ZQ_Common {

/// A width × height image surface (cairo ARGB32 underneath) with the drawing
/// primitives the map renderers use.
///
/// Colours are 0xTTRRGGBB: RR, GG, BB the colour; a top byte T of 0 is opaque
/// and any other value makes the colour translucent with opacity
/// (255 − T) / 255, so every plain 0xRRGGBB value is opaque and 0xFF000000 is
/// fully transparent. Drawing composites over what is there; ClearColor and
/// the surface-to-surface DrawImage replace pixels.
///
/// Geometry: any int32 coordinates are accepted. Every primitive first clips
/// its geometry, in 64-bit or double arithmetic, to a guard band a little
/// larger than the surface, so a segment from (−2e9, 5) to (2e9, 5) draws
/// exactly the visible row and costs what a short segment costs. Pixel
/// (x, y) covers the square [x, x + 1) × [y, y + 1); a line's centre runs
/// through pixel centres, so a 1-pixel horizontal line from (2, 5) to (8, 5)
/// covers row 5 and no other. Polygon vertices lie on pixel corners instead
/// (see Polygon). Line widths beyond a few surface diagonals (up to UINT_MAX) are
/// drawn at that limit: near the line they cover the whole surface anyway.
///
/// The drawing operations are virtual so that a host or a test can derive a
/// surface that records or redirects drawing. Copies are deep.
class ZQ_DRAW2D_API CGraphics {
public:
    /// How Data() is laid out: 32-bit native words, premultiplied ARGB.
    enum PixelFormat { FORMAT_ARGB32_PREMULTIPLIED = 0 };
    /// The ends of a polyline drawn with DrawPolyline: cut square at the end
    /// point, a half disc, or a half square reaching half the width beyond.
    enum LineCap { LINE_CAP_BUTT = 0, LINE_CAP_ROUND = 1, LINE_CAP_SQUARE = 2 };
    /// Its corners: pointed (a miter longer than twice the width is cut to a
    /// bevel), rounded, or cut straight.
    enum LineJoin { LINE_JOIN_MITER = 0, LINE_JOIN_ROUND = 1, LINE_JOIN_BEVEL = 2 };

    /// An empty 0 × 0 surface; Initialize gives it a size.
    CGraphics();
    CGraphics(const CGraphics& other);
    CGraphics& operator=(const CGraphics& other);
    virtual ~CGraphics();

    /// Gives the surface width × height pixels filled with colour. Returns
    /// false (and leaves an empty surface) for a size that is not positive or
    /// that cannot be allocated.
    bool Initialize(int width, int height, unsigned long colour);

    int Width() const;
    int Height() const;
    /// (0, 0, width − 1, height − 1).
    CZQRect GetRect() const;
    /// The pixel as 0xTTRRGGBB (T = 255 − alpha, colour not premultiplied);
    /// 0xFF000000 outside the surface.
    unsigned long GetPixel(int x, int y) const;

    /// Raw pixels, for copying a finished frame to a display. After writing
    /// through Data() call MarkDirty() before drawing again.
    unsigned char* Data();
    const unsigned char* Data() const;
    int Stride() const;
    PixelFormat Format() const { return FORMAT_ARGB32_PREMULTIPLIED; }
    void MarkDirty();
    /// Converts the frame to RGB565, the usual format of embedded panels,
    /// over an opaque black background: Height() rows of Width() 16-bit
    /// pixels, dstStride bytes apart (at least 2 × Width()).
    /// Rounding: each channel c (0 … 255, premultiplied, so already over
    /// black) goes to the nearest of its 32 or 64 levels, round(c × 31 / 255)
    /// for red and blue and round(c × 63 / 255) for green; no channel value
    /// lies halfway between two levels. Levels are up to 8 apart in 8-bit
    /// terms, so a smooth gradient shows bands; ToRGB565Dithered avoids them.
    void ToRGB565(uint16_t* dst, int dstStride) const;
    /// The same conversion with a 4 × 4 ordered (Bayer) dither: each channel
    /// goes to floor(c × levels / 255 + t), t being (2k + 1) / 32 for the
    /// pixel's entry k (0 … 15) of the Bayer matrix at (x mod 4, y mod 4).
    /// Over every aligned 4 × 4 block the levels then average within 1/32 of
    /// a level of the source's value, so gradients come out smooth instead
    /// of banded. A colour that lies exactly on a level (black, white, pure
    /// primaries) is converted as ToRGB565 converts it, with no pattern.
    /// The pattern is fixed to the surface's pixels.
    void ToRGB565Dithered(uint16_t* dst, int dstStride) const;
    /// Writes the surface as a PNG file; false when it cannot be written.
    bool SavePng(const std::string& path) const;

    /// Replaces every pixel with colour (a translucent colour leaves
    /// translucent pixels).
    virtual void ClearColor(unsigned long colour);

    /// Copies an image block, unscaled, compositing it over the surface.
    /// origin null: a block of dest's size is taken from the image starting
    /// at source's top-left corner and put at dest's top-left corner.
    /// origin given: the image's pixel (source.left, source.top) goes to
    /// origin, and only the part that falls inside dest is drawn; the block
    /// is source itself (an empty source draws nothing).
    /// source null means the whole image; dest null means the whole surface.
    /// Only pixels that lie inside the image, inside the surface (and inside
    /// dest) are touched; any int32 rectangle or point is safe.
    virtual void DrawImage(CZQRect* dest, CPixelBuffer* image, CZQRect* source, CZQPoint* origin);
    /// The same placement rules with another surface as the source; its
    /// pixels replace the destination's (an exact block copy, no blending).
    /// A surface copied onto itself (an overlapping scroll) is copied as if
    /// from a snapshot taken before the copy.
    virtual void DrawImage(CZQRect* dest, CGraphics* source, CZQRect* sourceRect, CZQPoint* origin);

    /// An antialiased segment of the given width with round ends, so that a
    /// polyline drawn segment by segment joins without notches. Width 0 is
    /// drawn as 1. A zero-length segment is a dot of the line's width.
    virtual void DrawLine(CZQPoint from, CZQPoint to, unsigned int width, unsigned long colour);

    /// An open polyline through count points, stroked as one path of the
    /// given width (0 is drawn as 1) with its ends and corners as cap and
    /// join say, antialiased, and only inside clip (surface pixels) when clip
    /// is not null. Its corners are joins, so a translucent line is blended
    /// once where segments meet, unlike DrawLine segment by segment. A
    /// polyline whose points all coincide is a dot (none with butt caps).
    /// Computed in integers from end to end (FreeType's stroker and
    /// rasteriser, blended directly), so every target draws the same pixels
    /// and one without a floating-point unit pays no double operation for
    /// the points near the surface.
    virtual void DrawPolyline(const tagPOINT* points, unsigned int count, unsigned int width, unsigned long colour,
                              LineCap cap, LineJoin join, const CZQRect* clip);
    /// DrawPolyline with a dash pattern: dashes, dashCount are lengths in
    /// pixels, alternately drawn and gap, starting with a drawn one at the
    /// first point (an odd list is repeated once more; negative lengths count
    /// as 0). Each dash is an open path with cap at both ends and join at
    /// the corners within it; a dash of length 0 is a dot (nothing with butt
    /// caps). A null list, a count ≤ 0 or a total that is not positive draws
    /// the solid polyline. The pattern runs along the whole polyline whatever
    /// clip is, so pieces drawn with clips that tile the surface meet as the
    /// polyline drawn whole. In integers from end to end like DrawPolyline:
    /// the phase moves by each segment's length in 1/64 pixels, found with
    /// an integer square root, never a double operation near the surface.
    virtual void DrawDashedPolyline(const tagPOINT* points, unsigned int count, unsigned int width,
                                    unsigned long colour, const int* dashes, int dashCount, LineCap cap, LineJoin join,
                                    const CZQRect* clip);
    /// An open polyline at sub-pixel precision: points and width in 26.6
    /// fixed point (1/64 pixel). Point (x, y) lies at x / 64, y / 64 in
    /// surface coordinates, where pixel (i, j) covers [i, i + 1) × [j, j + 1),
    /// so the centre of pixel (i, j) is (64 i + 32, 64 j + 32). A width of 0
    /// draws nothing. `gap` (1/64 pixel too) leaves a band along the centre
    /// clear (a casing without its road); 0, or the width or more, leaves
    /// none. Only inside clip (surface pixels) when clip is not null.
    /// Antialiased across the width only: each pixel takes its coverage from
    /// its centre's distance d to the centre line, full where d is within
    /// half the width less half a pixel, none beyond half the width plus half
    /// a pixel, linear between (a line below a pixel wide is as faint as it
    /// is thin); the gap's edges likewise. The ends cut hard, a pixel being
    /// in when its centre is (butt at the end point, square half the width
    /// and half a pixel beyond it), and fade out within the next half pixel;
    /// round ends fade by the distance from the end point. So lines that
    /// meet end to end, and pieces drawn with abutting clips, leave no seam.
    /// Corners: a miter joins the two edges where they meet (each segment's
    /// body ends on the corner's bisector; a miter longer than twice the
    /// width becomes a bevel), a round join fades by the distance from the
    /// vertex, a bevel by the distance from its cut.
    /// One polyline is one coverage, so a translucent line is blended once
    /// at its own corners and overlaps. A polyline whose points all coincide
    /// is a dot (none with butt caps). Computed in integers (DistanceStroke,
    /// visiting only the pixels near each segment), so every target draws
    /// the same pixels.
    virtual void DrawPolylineFixed(const tagPOINT* points, unsigned int count, unsigned int width, unsigned int gap,
                                   unsigned long colour, LineCap cap, LineJoin join, const CZQRect* clip);
    /// DrawPolyline less a band `gap` pixels wide along its centre: two
    /// lines either side of a gap (a road's casing without the road), drawn
    /// as one outline, so a translucent line is blended once. The gap's
    /// edges lie where those of a DrawPolyline `gap` pixels wide through the
    /// same points would, and end as cap says (butt: open; round: the line
    /// rounds the gap's end). A gap of 0, or as wide as the line or wider,
    /// leaves none.
    virtual void DrawHollowPolyline(const tagPOINT* points, unsigned int count, unsigned int width, unsigned int gap,
                                    unsigned long colour, LineCap cap, LineJoin join, const CZQRect* clip);

    /// A segment whose width runs linearly from fromWidth at `from` to
    /// toWidth at `to` (widths of 0 are drawn as 1), with round ends of each
    /// end's width. bound = true marks a road casing (drawn two pixels wider
    /// under the road's own line): it is drawn without antialiasing, which
    /// keeps its one-pixel rim solid instead of smearing it to half
    /// intensity, and is cheaper. bound = false is antialiased.
    virtual void DrawTrapeziumLine(tagPOINT from, unsigned int fromWidth, tagPOINT to, unsigned int toWidth,
                                   unsigned long colour, bool bound);

    /// An open polyline whose width runs linearly along each segment from
    /// widths[i] at points[i] to widths[i + 1] (widths of 0 are drawn as 1),
    /// with round ends and corners of each vertex's width, bound meaning
    /// what it means for DrawTrapeziumLine (each pixel whole or not at all:
    /// in when its centre lies within the line). Drawn as DrawPolylineFixed
    /// draws, through the pixels' centres, as one coverage, in integers, so
    /// no step uses floating point and every target draws the same pixels.
    /// A perspective line narrowing with depth is drawn this way.
    virtual void DrawTaperedPolyline(const tagPOINT* points, const unsigned int* widths, unsigned int count,
                                     unsigned long colour, bool bound);

    /// Fills one closed ring (the last point joins the first) with the
    /// even-odd rule, so a ring that runs round an outline and then round its
    /// holes, joined at a common vertex, leaves the holes open. Antialiased.
    /// Vertices lie on pixel corners: point (x, y) is the top-left corner of
    /// pixel (x, y), so the square (0, 0), (100, 0), (100, 100), (0, 100)
    /// fills pixels 0 … 99 in both directions, solid, and nothing else; a
    /// ring's right and bottom edges are not filled. Rings that share an
    /// axis-parallel edge on whole pixels therefore tile exactly: every pixel
    /// beside the edge lies wholly in one of them, and filled one after the
    /// other they leave no seam (a map drawn in pieces after a scroll relies
    /// on this). Slanted edges are antialiased. An outline of the same points
    /// drawn with DrawLine runs through pixel centres, so it lies half a
    /// pixel right of and below the fill's edges: on the fill's left and top
    /// rows, outside its right and bottom ones.
    /// count 0 draws nothing. Fewer than three points have no area but stay
    /// visible: 1 point fills its pixel (x, y), 2 points draw a one-pixel
    /// line from pixel to pixel, as DrawLine does.
    virtual void Polygon(tagPOINT* points, unsigned long count, unsigned long colour);

    /// Fills a polygon of ringCount closed rings (ring k holds the next
    /// ringSizes[k] points) with the nonzero winding rule, as vector tiles
    /// wind them: an outer ring one way and its holes the other, several
    /// polygons in one call blended once where they overlap. Points are in
    /// 26.6 fixed point (1/64 pixel) as DrawPolylineFixed's, so a vertex at a
    /// multiple of 64 lies on pixel corners as Polygon's vertices do, and a
    /// square from (0, 0) to (6400, 6400) fills pixels 0 … 99 solid and
    /// nothing else. Antialiased by area coverage; `antialias` false fills
    /// the pixels at least half covered, solid, and no others. Only inside
    /// clip (surface pixels) when clip is not null; pieces filled with
    /// abutting clips meet without a seam and differ from one fill by a
    /// level or two of an antialiased edge at most. Rings of fewer than three points
    /// fill nothing; coordinates beyond ±2^24 pixels are clamped there.
    /// Computed in integers from end to end (FreeType's rasteriser, blended
    /// as DrawPolyline is), so every target fills the same pixels.
    virtual void FillPolygonFixed(const tagPOINT* points, const unsigned int* ringSizes, unsigned int ringCount,
                                  unsigned long colour, bool antialias, const CZQRect* clip);

    /// Fills one closed ring as Polygon does (even-odd, vertices on pixel
    /// corners, antialiased), with `image` repeated in both directions in
    /// place of a colour, at `opacity` (0 … 1) times the image's own alpha.
    /// The image's pixel (0, 0) has its top-left corner at surface point
    /// (originX, originY); its rows run along `angle` (radians, clockwise on
    /// the surface, whose y axis points down); each of its pixels is `scale`
    /// surface pixels across. Upright at scale 1 from a whole-pixel origin
    /// the image's pixels are copied as they are (no filtering, so a texture
    /// stays sharp); otherwise they are filtered. Fewer than three points, an
    /// empty image, a scale that is not positive or an opacity of 0 draw
    /// nothing.
    virtual void PatternPolygon(const tagPOINT* points, unsigned long count, const CPixelBuffer& image, double originX,
                                double originY, double angle, double scale, double opacity);
    /// PatternPolygon of a ring in 26.6 (1/64 pixel, vertices on pixel
    /// corners at whole pixels), only inside clip (surface pixels) when clip
    /// is not null; `antialias` false paints the pixels whose middles lie
    /// inside the ring, and no others.
    virtual void PatternPolygonFixed(const tagPOINT* points, unsigned long count, const CPixelBuffer& image,
                                     double originX, double originY, double angle, double scale, double opacity,
                                     bool antialias, const CZQRect* clip);
    /// A polyline `width` pixels wide painted with `image` laid along it:
    /// its columns repeat along the line from the first point, its middle
    /// row on the centre line, each image pixel `scale` surface pixels
    /// across; corners mitred (miters over twice the half width end both
    /// segments flat), ends flat and hard, the width's edges antialiased
    /// over one pixel, the image filtered, at `opacity` (0 … 1). `step`,
    /// when positive, counts the distance along the line at each point in
    /// whole steps of that many pixels, rounded down. Points in 26.6 as
    /// DrawPolylineFixed's; `ring`: a polygon's ring (its last point its
    /// first), mitred at its first point too, where a line that only comes
    /// back to its start ends flat. Only inside clip when it is not null.
    virtual void DrawPatternPolylineFixed(const tagPOINT* points, unsigned int count, bool ring, double width,
                                          const CPixelBuffer& image, double scale, double opacity, double step,
                                          const CZQRect* clip);
    /// The same strip in `colour`, cut into dashes along it: `dashes` (an
    /// even count of pixel lengths, dash and gap by turns) from the first
    /// point `start` pixels into the pattern, each end of a dash fading
    /// through a smooth step `ramp` pixels either side of it (0: hard), the
    /// distance at each point counted in `step`s as DrawPatternPolylineFixed
    /// counts it. An odd count, a negative length or a pattern of no length
    /// draws nothing.
    virtual void DrawSoftDashedPolylineFixed(const tagPOINT* points, unsigned int count, bool ring, double width,
                                             unsigned long colour, const double* dashes, unsigned int dashCount,
                                             double ramp, double step, double start, const CZQRect* clip);

    /// Draws text (zero-terminated, one code point per wchar_t) inside rect,
    /// placed by align; lines break only at '\n'. The text, halo included,
    /// is clipped to rect, so nothing is drawn outside the rectangle the
    /// caller gave. A null or empty text draws nothing.
    /// Placement: the block MeasureText reports (the lines' logical extent,
    /// ascent to descent, plus the halo on every side) goes against the
    /// rectangle's left / top edge, its right / bottom edge, or in its
    /// middle (spare pixels rounded towards the left and top), on whole
    /// pixels; within the block each line follows the horizontal alignment.
    /// An align value outside the enumeration counts as ALIGN_LEFT_TOP.
    virtual void TextOut(CZQFont* font, CZQRect* rect, const wchar_t* text, AlignType align);

    /// A dashed polyline.
    /// - width: line width in pixels (below 1 drawn as 1); flat ends.
    /// - dashes, dashCount: lengths in pixels, alternately drawn and gap
    ///   (dash, gap, dash, gap …); an odd count repeats the list once more
    ///   so drawn and gap alternate. A null list, a count ≤ 0 or a list whose
    ///   total is not positive draws a solid line. Negative lengths count as 0.
    /// - gapColours, gapColourCount: colours (0xTTRRGGBB in an int) for the
    ///   gaps, taken in turn from gap to gap (so a railway is black dashes on
    ///   white gaps); null or count ≤ 0 leaves the gaps empty. Gap i of the
    ///   pattern (counted within one repeat) takes gapColours[i % count], so
    ///   the colour of a gap follows from the phase alone.
    /// - phase: how far into the pattern, in pixels, the polyline starts
    ///   (any value; it is reduced modulo the pattern length).
    /// Dashes bend round the polyline's corners (round joins). Returns the
    /// phase at the polyline's end (in [0, pattern length)), so a path drawn
    /// piece by piece with the returned phase fed into the next call looks
    /// the same as the path drawn whole. A solid line returns phase as given;
    /// fewer than two points draw nothing.
    virtual double DrawDashedline(tagPOINT* points, int count, int width, int* dashes, int dashCount, int* gapColours,
                                  int gapColourCount, unsigned long colour, double phase);

    /// A label written along a polyline, each glyph turned with the segment
    /// it stands on. The path is laid with a repeating pattern: `spacing`
    /// pixels of nothing, then the label (its advance width long), again and
    /// again; `position` is how far into that pattern, in pixels, the path
    /// starts. A glyph is drawn when the middle of its advance falls on the
    /// path, at that point. Returns the position in the pattern at the path's
    /// end, so a path drawn segment by segment, each call fed the previous
    /// call's result, gives the same picture as the path drawn whole.
    /// Glyphs follow the path's direction: a host orders a path left to
    /// right to keep labels upright. The vertical middle of the label's line
    /// box lies on the path. Each segment's length counts as its length
    /// rounded to whole pixels, which keeps the returned value exact: drawn
    /// whole or segment by segment, every glyph lands on the same point.
    /// With a halo, a call that continues the previous call on this surface
    /// (same font and text, starting at its last point with its result)
    /// keeps its halos under the glyphs that call drew, as one call would.
    virtual unsigned int DrawTextAlongLine(CZQFont* font, const std::wstring& text, tagPOINT* points,
                                           unsigned int count, unsigned int spacing, unsigned int position);

    /// A symbol repeated along a polyline (one-way arrows, for instance).
    /// The path is laid with a repeating pattern `spacing` pixels long (0:
    /// the image's width); one image is centred on the path at the middle of
    /// each pattern repeat. `position` is how far into the pattern the path
    /// starts; the result is the position at its end, as DrawTextAlongLine.
    /// - turn: 0 keeps the image upright; any other value turns it with the
    ///   segment (the image's +x axis along the direction of travel).
    /// - offset: a signed (int32) shift in pixels across the path, positive
    ///   to the right of the direction of travel.
    /// - transparency: 0 opaque … 255 invisible, as a colour's top byte.
    /// - reserved: pass 0.
    /// An upright image lands on whole pixels, centred as anchored images
    /// are: on the pixel under its centre point, an even size reaching one
    /// pixel further left or up. A turned image is resampled bilinearly.
    /// Segment lengths are rounded as in DrawTextAlongLine.
    virtual unsigned int DrawImageAlongLine(tagPOINT* points, unsigned int count, CPixelBuffer* image,
                                            unsigned int spacing, unsigned int turn, unsigned int offset,
                                            unsigned int transparency, unsigned int reserved, unsigned int position);

    /// The size in pixels of the block TextOut would draw for text (halo
    /// included), so a host can size rectangles and avoid overlaps.
    /// Returns false for an empty text.
    bool MeasureText(CZQFont* font, const wchar_t* text, int& width, int& height);
    /// The advance width of text in pixels as DrawTextAlongLine lays it.
    int TextAdvance(CZQFont* font, const std::wstring& text);

private:
    struct Impl;
    Impl* m_impl;
};

}  // namespace ZQ_Common
