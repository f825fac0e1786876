#include "RecordingGraphics.h"

#include <cstdio>
#include <sstream>

using namespace ZQ_Common;

namespace zqtest {

namespace {
// A null rectangle still gets an entry, with a placeholder value and a flag, so rects and nullRect
// stay the same length; ToString indexes both with one counter.
void AddRect(Call& c, const CZQRect* r) {
    c.rects.push_back(r ? *r : CZQRect(0, 0, -1, -1));
    c.nullRect.push_back(r == nullptr);
}
// Seventeen significant digits tell any two different doubles apart, so equal text means equal
// values. Whole numbers stay short (480 prints as 480), while 0.1 prints as 0.10000000000000001.
std::string Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
}  // namespace

std::string Utf8(const std::wstring& w) {
    std::string out;
    for (wchar_t wc : w) {
        // Each wchar_t is taken as one whole code point and gets one to four bytes by size. For
        // example 0x20AC takes the three-byte branch: 0x20AC >> 12 is 2, giving E2, the middle six
        // bits are 2, giving 82, and the low six are 0x2C, giving AC.
        uint32_t c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Prints the generic fields only, so a three-point polygon in colour 255 reads "Polygon (0,0)
// (4,0) (4,4) 3 255". Fonts, image pointers and the individual dash lengths do not appear; compare
// the named fields for those.
std::string Call::ToString() const {
    std::ostringstream o;
    o << op;
    for (const tagPOINT& p : points) o << " (" << p.x << "," << p.y << ")";
    for (size_t i = 0; i < rects.size(); ++i) {
        if (nullRect[i])
            o << " [null]";
        else
            o << " [" << rects[i].left << "," << rects[i].top << "," << rects[i].right << "," << rects[i].bottom << "]";
    }
    for (double v : nums) o << " " << Num(v);
    if (!text.empty()) o << " \"" << text << "\"";
    return o.str();
}

const char* Call::KindName(Kind kind) {
    static const char* const names[KindCount] = {"clear",
                                                 "image",
                                                 "surface image",
                                                 "line",
                                                 "trapezium",
                                                 "polygon",
                                                 "text",
                                                 "dashed line",
                                                 "text along line",
                                                 "image along line",
                                                 "polyline",
                                                 "pattern polygon",
                                                 "fill",
                                                 "tapered polyline",
                                                 "dashed polyline"};
    return kind < KindCount ? names[kind] : "?";
}

RecordingGraphics::RecordingGraphics(int width, int height, bool fwd) : forward(fwd) {
    Initialize(width, height, 0xFFFFFF);
}

// Matches the recorded op text, not the kind: surface images are found under "DrawSurface",
// although their method is DrawImage. The result holds copies, so it is not affected by later
// recording.
std::vector<Call> RecordingGraphics::Of(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.op == name) out.push_back(c);
    return out;
}

std::string RecordingGraphics::Dump() const {
    std::string s;
    for (const Call& c : calls) s += c.ToString() + "\n";
    return s;
}

size_t RecordingGraphics::Count(Call::Kind kind) const {
    size_t n = 0;
    for (const Call& c : calls) n += c.kind == kind;
    return n;
}

// Clears are left out, so one clear followed by two lines gives 2.
size_t RecordingGraphics::Primitives() const { return calls.size() - Count(Call::Clear); }

// An image drawn with an origin contributes one point here, because AddPlacement stores the origin
// in points.
size_t RecordingGraphics::Points() const {
    size_t n = 0;
    for (const Call& c : calls) n += c.points.size();
    return n;
}

// Returns a reference to the new record inside calls, which the caller then fills in place.
Call& RecordingGraphics::Add(Call::Kind kind, const char* op) {
    calls.emplace_back();
    Call& c = calls.back();
    c.kind = kind;
    c.op = op;
    return c;
}

// Reaches the base even when forward is off.
void RecordingGraphics::ClearColor(unsigned long colour) {
    Call& c = Add(Call::Clear, "ClearColor");
    c.nums = {static_cast<double>(colour)};
    c.colour = colour;
    CGraphics::ClearColor(colour);
}

namespace {

/// The placement arguments of both DrawImage forms.
void AddPlacement(Call& c, const CZQRect* dest, const CZQRect* source, const CZQPoint* origin) {
    AddRect(c, dest);
    AddRect(c, source);
    if (origin) c.points.push_back(tagPOINT{origin->x, origin->y});
    c.nums = {origin ? 1.0 : 0.0};
    // The assignment inside the condition sets the presence flag and guards the dereference in one
    // step. The rectangles and the origin are copied, so the caller may reuse its own afterwards.
    if ((c.hasDest = dest != nullptr)) c.dest = *dest;
    if ((c.hasSource = source != nullptr)) c.source = *source;
    if ((c.hasOrigin = origin != nullptr)) c.origin = *origin;
}

}  // namespace

void RecordingGraphics::DrawImage(CZQRect* dest, CPixelBuffer* image, CZQRect* source, CZQPoint* origin) {
    Call& c = Add(Call::Image, "DrawImage");
    AddPlacement(c, dest, source, origin);
    // Only the pointer is kept, not the pixels. The image field also takes the source surface in
    // the other DrawImage form, while buffer is set for pixel buffers alone.
    c.image = image;
    c.buffer = image;
    if (forward) CGraphics::DrawImage(dest, image, source, origin);
}

void RecordingGraphics::DrawImage(CZQRect* dest, CGraphics* source, CZQRect* sourceRect, CZQPoint* origin) {
    Call& c = Add(Call::SurfaceImage, "DrawSurface");
    AddPlacement(c, dest, sourceRect, origin);
    c.image = source;
    // Not subject to forward: the surface copy is carried out in both modes.
    CGraphics::DrawImage(dest, source, sourceRect, origin);
}

void RecordingGraphics::DrawPolyline(const tagPOINT* points, unsigned int count, unsigned int width,
                                     unsigned long colour, LineCap cap, LineJoin join, const CZQRect* clip) {
    Call& c = Add(Call::Polyline, "DrawPolyline");
    if (points) c.points.assign(points, points + count);
    AddRect(c, clip);
    c.nums = {static_cast<double>(width), static_cast<double>(colour), static_cast<double>(cap),
              static_cast<double>(join)};
    c.width = width;
    c.colour = colour;
    c.cap = cap;
    c.join = join;
    if ((c.hasDest = clip != nullptr)) c.dest = *clip;
    if (forward) CGraphics::DrawPolyline(points, count, width, colour, cap, join, clip);
}

void RecordingGraphics::DrawDashedPolyline(const tagPOINT* points, unsigned int count, unsigned int width,
                                           unsigned long colour, const int* dashes, int dashCount, LineCap cap,
                                           LineJoin join, const CZQRect* clip) {
    Call& c = Add(Call::DashedPolyline, "DrawDashedPolyline");
    if (points) c.points.assign(points, points + count);
    AddRect(c, clip);
    c.nums = {static_cast<double>(width), static_cast<double>(colour), static_cast<double>(cap),
              static_cast<double>(join)};
    if (dashes && dashCount > 0) c.dashes.assign(dashes, dashes + dashCount);
    for (int d : c.dashes) c.nums.push_back(d);
    c.width = width;
    c.colour = colour;
    c.cap = cap;
    c.join = join;
    if ((c.hasDest = clip != nullptr)) c.dest = *clip;
    if (forward) CGraphics::DrawDashedPolyline(points, count, width, colour, dashes, dashCount, cap, join, clip);
}

void RecordingGraphics::DrawHollowPolyline(const tagPOINT* points, unsigned int count, unsigned int width,
                                           unsigned int gap, unsigned long colour, LineCap cap, LineJoin join,
                                           const CZQRect* clip) {
    Call& c = Add(Call::Polyline, "DrawHollowPolyline");
    if (points) c.points.assign(points, points + count);
    AddRect(c, clip);
    c.nums = {static_cast<double>(width), static_cast<double>(gap), static_cast<double>(colour),
              static_cast<double>(cap), static_cast<double>(join)};
    c.width = width;
    c.gap = gap;
    c.colour = colour;
    c.cap = cap;
    c.join = join;
    if ((c.hasDest = clip != nullptr)) c.dest = *clip;
    // The base body strokes through CGraphics::DrawPolyline itself, not
    // through the recorded one.
    if (forward) CGraphics::DrawHollowPolyline(points, count, width, gap, colour, cap, join, clip);
}

void RecordingGraphics::DrawPolylineFixed(const tagPOINT* points, unsigned int count, unsigned int width,
                                          unsigned int gap, unsigned long colour, LineCap cap, LineJoin join,
                                          const CZQRect* clip) {
    Call& c = Add(Call::Polyline, "DrawPolylineFixed");
    if (points) c.points.assign(points, points + count);
    AddRect(c, clip);
    c.nums = {static_cast<double>(width), static_cast<double>(gap), static_cast<double>(colour),
              static_cast<double>(cap), static_cast<double>(join)};
    c.width = width;
    c.gap = gap;
    c.colour = colour;
    c.cap = cap;
    c.join = join;
    if ((c.hasDest = clip != nullptr)) c.dest = *clip;
    if (forward) CGraphics::DrawPolylineFixed(points, count, width, gap, colour, cap, join, clip);
}

void RecordingGraphics::FillPolygonFixed(const tagPOINT* points, const unsigned int* ringSizes, unsigned int ringCount,
                                         unsigned long colour, bool antialias, const CZQRect* clip) {
    Call& c = Add(Call::Fill, "FillPolygonFixed");
    size_t total = 0;
    if (ringSizes) {
        c.rings.assign(ringSizes, ringSizes + ringCount);
        for (unsigned int k = 0; k < ringCount; ++k) total += ringSizes[k];
    }
    if (points) c.points.assign(points, points + total);
    AddRect(c, clip);
    c.nums = {static_cast<double>(ringCount), static_cast<double>(colour), antialias ? 1.0 : 0.0};
    c.colour = colour;
    c.antialias = antialias;
    if ((c.hasDest = clip != nullptr)) c.dest = *clip;
    if (forward) CGraphics::FillPolygonFixed(points, ringSizes, ringCount, colour, antialias, clip);
}

void RecordingGraphics::DrawLine(CZQPoint from, CZQPoint to, unsigned int width, unsigned long colour) {
    Call& c = Add(Call::Line, "DrawLine");
    c.points = {tagPOINT{from.x, from.y}, tagPOINT{to.x, to.y}};
    c.nums = {static_cast<double>(width), static_cast<double>(colour)};
    c.width = width;
    c.colour = colour;
    if (forward) CGraphics::DrawLine(from, to, width, colour);
}

void RecordingGraphics::DrawTrapeziumLine(tagPOINT from, unsigned int fromWidth, tagPOINT to, unsigned int toWidth,
                                          unsigned long colour, bool bound) {
    Call& c = Add(Call::Trapezium, "DrawTrapeziumLine");
    c.points = {from, to};
    c.nums = {static_cast<double>(fromWidth), static_cast<double>(toWidth), static_cast<double>(colour),
              bound ? 1.0 : 0.0};
    c.width = fromWidth;
    c.toWidth = toWidth;
    c.colour = colour;
    c.bound = bound;
    if (forward) CGraphics::DrawTrapeziumLine(from, fromWidth, to, toWidth, colour, bound);
}

void RecordingGraphics::DrawTaperedPolyline(const tagPOINT* points, const unsigned int* widths, unsigned int count,
                                            unsigned long colour, bool bound) {
    Call& c = Add(Call::Tapered, "DrawTaperedPolyline");
    if (points && widths) {
        c.points.assign(points, points + count);
        c.widths.assign(widths, widths + count);
    }
    c.nums.push_back(static_cast<double>(count));
    for (unsigned int w : c.widths) c.nums.push_back(static_cast<double>(w));
    c.nums.push_back(static_cast<double>(colour));
    c.nums.push_back(bound ? 1.0 : 0.0);
    c.colour = colour;
    c.bound = bound;
    if (forward) CGraphics::DrawTaperedPolyline(points, widths, count, colour, bound);
}

void RecordingGraphics::Polygon(tagPOINT* points, unsigned long count, unsigned long colour) {
    Call& c = Add(Call::Polygon, "Polygon");
    // With a null array no points are stored, but nums still shows the count that was passed.
    if (points) c.points.assign(points, points + count);
    c.nums = {static_cast<double>(count), static_cast<double>(colour)};
    c.colour = colour;
    if (forward) CGraphics::Polygon(points, count, colour);
}

void RecordingGraphics::PatternPolygon(const tagPOINT* points, unsigned long count, const CPixelBuffer& image,
                                       double originX, double originY, double angle, double scale, double opacity) {
    Call& c = Add(Call::Pattern, "PatternPolygon");
    if (points) c.points.assign(points, points + count);
    c.nums = {static_cast<double>(count), originX, originY, angle, scale, opacity};
    c.image = &image;
    if (forward) CGraphics::PatternPolygon(points, count, image, originX, originY, angle, scale, opacity);
}

void RecordingGraphics::PatternPolygonFixed(const tagPOINT* points, unsigned long count, const CPixelBuffer& image,
                                            double originX, double originY, double angle, double scale, double opacity,
                                            bool antialias, const CZQRect* clip) {
    Call& c = Add(Call::Pattern, "PatternPolygonFixed");
    if (points) c.points.assign(points, points + count);
    AddRect(c, clip);
    c.nums = {static_cast<double>(count), originX, originY, angle, scale, opacity, antialias ? 1.0 : 0.0};
    c.image = &image;
    c.antialias = antialias;
    if ((c.hasDest = clip != nullptr)) c.dest = *clip;
    if (forward)
        CGraphics::PatternPolygonFixed(points, count, image, originX, originY, angle, scale, opacity, antialias, clip);
}

void RecordingGraphics::TextOut(CZQFont* font, CZQRect* rect, const wchar_t* text, AlignType align) {
    Call& c = Add(Call::Text, "TextOut");
    AddRect(c, rect);
    c.nums = {static_cast<double>(align)};
    // A null text leaves wideText empty, so in the record it looks the same as an empty string.
    if (text) c.wideText = text;
    c.text = Utf8(c.wideText);
    c.font = font;
    // The pointer tells which font object was used; the copy keeps its settings as they were at
    // this call, even if the caller changes the font later.
    if (font) c.fontAtCall = *font;
    if ((c.hasDest = rect != nullptr)) c.dest = *rect;
    c.align = align;
    if (forward) CGraphics::TextOut(font, rect, text, align);
}

double RecordingGraphics::DrawDashedline(tagPOINT* points, int count, int width, int* dashes, int dashCount,
                                         int* gapColours, int gapColourCount, unsigned long colour, double phase) {
    Call& c = Add(Call::Dashed, "DrawDashedline");
    // The count is signed, so it must be positive before it can form the end of the range.
    if (points && count > 0) c.points.assign(points, points + count);
    c.nums = {static_cast<double>(count),          static_cast<double>(width),  static_cast<double>(dashCount),
              static_cast<double>(gapColourCount), static_cast<double>(colour), phase};
    // A negative width becomes 0 in the unsigned field, while nums keeps the value as passed.
    c.width = width > 0 ? static_cast<unsigned>(width) : 0;
    if (dashes && dashCount > 0) c.dashes.assign(dashes, dashes + dashCount);
    if (gapColours && gapColourCount > 0) c.gapColours.assign(gapColours, gapColours + gapColourCount);
    c.colour = colour;
    c.phase = phase;
    if (forward)
        return CGraphics::DrawDashedline(points, count, width, dashes, dashCount, gapColours, gapColourCount, colour,
                                         phase);
    // The made-up step shows whether a caller carries the phase on: after a call with phase 0, a
    // continued line is recorded with phase 1000.
    return phase + 1000.0;
}

unsigned int RecordingGraphics::DrawTextAlongLine(CZQFont* font, const std::wstring& text, tagPOINT* points,
                                                  unsigned int count, unsigned int spacing, unsigned int position) {
    Call& c = Add(Call::TextAlongLine, "DrawTextAlongLine");
    if (points) c.points.assign(points, points + count);
    c.nums = {static_cast<double>(count), static_cast<double>(spacing), static_cast<double>(position)};
    c.text = Utf8(text);
    c.wideText = text;
    c.font = font;
    if (font) c.fontAtCall = *font;
    c.spacing = spacing;
    c.position = position;
    if (forward) return CGraphics::DrawTextAlongLine(font, text, points, count, spacing, position);
    // As with the dashed line, the jump of 1000 makes a position handed on to the next call easy
    // to recognise.
    return position + 1000;
}

unsigned int RecordingGraphics::DrawImageAlongLine(tagPOINT* points, unsigned int count, CPixelBuffer* image,
                                                   unsigned int spacing, unsigned int turn, unsigned int offset,
                                                   unsigned int transparency, unsigned int reserved,
                                                   unsigned int position) {
    Call& c = Add(Call::ImageAlongLine, "DrawImageAlongLine");
    if (points) c.points.assign(points, points + count);
    // The reserved argument is kept only here; it has no named field.
    c.nums = {static_cast<double>(count),   static_cast<double>(spacing),      static_cast<double>(turn),
              static_cast<double>(offset),  static_cast<double>(transparency), static_cast<double>(reserved),
              static_cast<double>(position)};
    c.image = image;
    c.buffer = image;
    c.spacing = spacing;
    c.turn = turn;
    c.offset = offset;
    c.transparency = transparency;
    c.position = position;
    if (forward)
        return CGraphics::DrawImageAlongLine(points, count, image, spacing, turn, offset, transparency, reserved,
                                             position);
    return position + 1000;
}

}  // namespace zqtest
