// Test double: a surface that records every drawing call it receives.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Graphics.h"

namespace zqtest {

/// One recorded call, kept in two forms.
///
/// For comparing call streams: `op` the operation's name, `points` every
/// point argument in order, `rects` every rectangle (dest, source, clip ...;
/// a null pointer is recorded as the rectangle (0, 0, -1, -1) with
/// `nullRect` set for that index), `nums` every scalar argument in order
/// (widths, colours, counts, phases, flags), `text` the text converted to
/// UTF-8, `image` and `font` the objects passed.
///
/// For drawing the call again (the benchmarks replay a frame on cairo): the
/// arguments by name and by value, the font as it was at the call, the wide
/// text, the dash and gap colour lists.
struct Call {
    enum Kind {
        Clear,
        Image,         ///< DrawImage of a CPixelBuffer
        SurfaceImage,  ///< DrawImage of another surface
        Line,          ///< DrawLine
        Trapezium,     ///< DrawTrapeziumLine
        Polygon,
        Text,    ///< TextOut
        Dashed,  ///< DrawDashedline
        TextAlongLine,
        ImageAlongLine,
        Polyline,        ///< DrawPolyline and DrawPolylineFixed
        Pattern,         ///< PatternPolygon
        Fill,            ///< FillPolygonFixed
        Tapered,         ///< DrawTaperedPolyline
        DashedPolyline,  ///< DrawDashedPolyline
        KindCount
    };

    std::string op;
    std::vector<tagPOINT> points;
    std::vector<ZQ_Common::CZQRect> rects;
    std::vector<bool> nullRect;
    std::vector<double> nums;
    std::string text;
    const void* image = nullptr;
    const void* font = nullptr;

    Kind kind = Clear;
    unsigned long colour = 0;
    unsigned int width = 0;            ///< line width; the start width of a trapezium
    unsigned int toWidth = 0;          ///< the end width of a trapezium
    std::vector<unsigned int> widths;  ///< DrawTaperedPolyline: the width at each point
    unsigned int gap = 0;              ///< DrawHollowPolyline's gap
    bool bound = false;
    /// DrawPolyline, DrawPolylineFixed and DrawDashedPolyline: its ends and
    /// corners, and its clip (in dest, hasDest; FillPolygonFixed's too).
    ZQ_Common::CGraphics::LineCap cap = ZQ_Common::CGraphics::LINE_CAP_ROUND;
    ZQ_Common::CGraphics::LineJoin join = ZQ_Common::CGraphics::LINE_JOIN_ROUND;
    /// DrawImage: the rectangles and origin as passed; has* tell which were
    /// given. TextOut: its rectangle in dest.
    ZQ_Common::CZQRect dest, source;
    ZQ_Common::CZQPoint origin;
    bool hasDest = false, hasSource = false, hasOrigin = false;
    ZQ_Common::CPixelBuffer* buffer = nullptr;
    ZQ_Common::CZQFont fontAtCall;
    std::wstring wideText;
    AlignType align = ALIGN_LEFT_TOP;
    std::vector<int> dashes, gapColours;
    /// FillPolygonFixed: how many of the points each ring holds, and whether
    /// it was antialiased.
    std::vector<unsigned int> rings;
    bool antialias = true;
    double phase = 0;
    unsigned int spacing = 0, position = 0, turn = 0, offset = 0, transparency = 0;

    /// One line: op, then points, rects, numbers and text; stable across
    /// builds and platforms, used for digests.
    std::string ToString() const;
    /// A short lower-case name of a kind ("line", "text along line").
    static const char* KindName(Kind kind);
};

/// A real surface of the given size that records each drawing operation.
/// With `forward` set, each call is also drawn by the real surface, so tests
/// can look at both the calls and the pixels, and the along-line results
/// are the real ones. Without it, the along-line operations return the
/// value passed plus 1000 (so tests see values chain). Clears and surface
/// copies are always carried out: map object tests look at their pixels.
/// Recording copies every argument; it is meant for tests and for frames
/// taken outside timed loops.
class RecordingGraphics : public ZQ_Common::CGraphics {
public:
    RecordingGraphics(int width, int height, bool forward = false);

    std::vector<Call> calls;
    bool forward;

    void Clear() { calls.clear(); }
    /// Calls whose op equals name.
    std::vector<Call> Of(const std::string& name) const;
    /// Every call's ToString(), one per line.
    std::string Dump() const;
    /// How many calls of a kind were recorded.
    size_t Count(Call::Kind kind) const;
    /// Every call but the clears: what one frame draws.
    size_t Primitives() const;
    /// Points handed over by every call.
    size_t Points() const;

    void ClearColor(unsigned long colour) override;
    void DrawImage(ZQ_Common::CZQRect* dest, ZQ_Common::CPixelBuffer* image, ZQ_Common::CZQRect* source,
                   ZQ_Common::CZQPoint* origin) override;
    void DrawImage(ZQ_Common::CZQRect* dest, ZQ_Common::CGraphics* source, ZQ_Common::CZQRect* sourceRect,
                   ZQ_Common::CZQPoint* origin) override;
    void DrawLine(ZQ_Common::CZQPoint from, ZQ_Common::CZQPoint to, unsigned int width, unsigned long colour) override;
    void DrawPolyline(const tagPOINT* points, unsigned int count, unsigned int width, unsigned long colour, LineCap cap,
                      LineJoin join, const ZQ_Common::CZQRect* clip) override;
    /// Recorded with nums {width, colour, cap, join} and the dashes.
    void DrawDashedPolyline(const tagPOINT* points, unsigned int count, unsigned int width, unsigned long colour,
                            const int* dashes, int dashCount, LineCap cap, LineJoin join,
                            const ZQ_Common::CZQRect* clip) override;
    /// Recorded as op "DrawPolylineFixed", points, width and gap in 1/64
    /// pixel as given, with nums as DrawHollowPolyline's.
    void DrawPolylineFixed(const tagPOINT* points, unsigned int count, unsigned int width, unsigned int gap,
                           unsigned long colour, LineCap cap, LineJoin join, const ZQ_Common::CZQRect* clip) override;
    /// Recorded with the Polyline kind, as op "DrawHollowPolyline".
    void DrawHollowPolyline(const tagPOINT* points, unsigned int count, unsigned int width, unsigned int gap,
                            unsigned long colour, LineCap cap, LineJoin join, const ZQ_Common::CZQRect* clip) override;
    void DrawTrapeziumLine(tagPOINT from, unsigned int fromWidth, tagPOINT to, unsigned int toWidth,
                           unsigned long colour, bool bound) override;
    /// Recorded with nums {count, the widths in order, colour, bound}.
    void DrawTaperedPolyline(const tagPOINT* points, const unsigned int* widths, unsigned int count,
                             unsigned long colour, bool bound) override;
    void Polygon(tagPOINT* points, unsigned long count, unsigned long colour) override;
    /// Recorded with every ring's points (1/64 pixel) in turn, their sizes in
    /// rings, and nums {ring count, colour, antialias}.
    void FillPolygonFixed(const tagPOINT* points, const unsigned int* ringSizes, unsigned int ringCount,
                          unsigned long colour, bool antialias, const ZQ_Common::CZQRect* clip) override;
    /// Recorded with nums {count, originX, originY, angle, scale, opacity} and the image.
    void PatternPolygon(const tagPOINT* points, unsigned long count, const ZQ_Common::CPixelBuffer& image,
                        double originX, double originY, double angle, double scale, double opacity) override;
    /// Recorded as op "PatternPolygonFixed" with the points (1/64 pixel), its
    /// clip and nums {count, originX, originY, angle, scale, opacity, antialias}.
    void PatternPolygonFixed(const tagPOINT* points, unsigned long count, const ZQ_Common::CPixelBuffer& image,
                             double originX, double originY, double angle, double scale, double opacity, bool antialias,
                             const ZQ_Common::CZQRect* clip) override;
    void TextOut(ZQ_Common::CZQFont* font, ZQ_Common::CZQRect* rect, const wchar_t* text, AlignType align) override;
    double DrawDashedline(tagPOINT* points, int count, int width, int* dashes, int dashCount, int* gapColours,
                          int gapColourCount, unsigned long colour, double phase) override;
    unsigned int DrawTextAlongLine(ZQ_Common::CZQFont* font, const std::wstring& text, tagPOINT* points,
                                   unsigned int count, unsigned int spacing, unsigned int position) override;
    unsigned int DrawImageAlongLine(tagPOINT* points, unsigned int count, ZQ_Common::CPixelBuffer* image,
                                    unsigned int spacing, unsigned int turn, unsigned int offset,
                                    unsigned int transparency, unsigned int reserved, unsigned int position) override;

private:
    Call& Add(Call::Kind kind, const char* op);
};

std::string Utf8(const std::wstring& w);

}  // namespace zqtest
