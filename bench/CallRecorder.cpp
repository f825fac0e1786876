/*
 * Every drawing override here does two things in a fixed order: it appends a RecordedCall holding
 * its arguments, then passes the same arguments on to the CGraphics base, whose result it returns.
 * The list therefore keeps the calls in the order they arrived until Reset() empties it. Add()
 * creates each entry, and Count(), Primitives() and Points() sum up the finished list. Pointer
 * arguments that are null leave the matching field at its default, and the base still receives the
 * null.
 */
#include "CallRecorder.h"

namespace zqbench {

using ZQ_Common::CGraphics;
using ZQ_Common::CPixelBuffer;
using ZQ_Common::CZQFont;
using ZQ_Common::CZQPoint;
using ZQ_Common::CZQRect;

// The strings stand in the order of the Op enumerators, so a new operation must be added at the
// same place in both. OpCount itself gives "?".
const char* RecordedCall::Name(Op op) {
    static const char* const names[OpCount] = {"clear",   "image", "surface image", "line",
                                               "trapezium", "polygon", "text", "dashed line",
                                               "text along line", "image along line"};
    return op < OpCount ? names[op] : "?";
}

CallRecorder::CallRecorder(int width, int height) { Initialize(width, height, 0xFFFFFF); }

// Walks the whole list on each call, adding the comparison as 0 or 1.
size_t CallRecorder::Count(RecordedCall::Op op) const {
    size_t n = 0;
    for (const RecordedCall& c : m_calls) n += c.op == op;
    return n;
}

// With one clear, three lines and one text recorded this gives 5 - 1 = 4.
size_t CallRecorder::Primitives() const { return m_calls.size() - Count(RecordedCall::Clear); }

// A line or trapezium counts as two points. Images and plain text store none, so they add nothing.
size_t CallRecorder::Points() const {
    size_t n = 0;
    for (const RecordedCall& c : m_calls) n += c.points.size();
    return n;
}

// The reference points into m_calls and holds only until the next Add() or Reset(), because
// growing the vector may move its elements. The callers fill in the entry before they call the
// base.
RecordedCall& CallRecorder::Add(RecordedCall::Op op) {
    m_calls.emplace_back();
    m_calls.back().op = op;
    return m_calls.back();
}

void CallRecorder::ClearColor(unsigned long colour) {
    Add(RecordedCall::Clear).colour = colour;
    CGraphics::ClearColor(colour);
}

// Each condition stores the has flag and tests it in one go, so a rectangle is read only when it
// was given. The image is kept as a pointer, so it must outlive the recorded calls that are to be
// replayed.
void CallRecorder::DrawImage(CZQRect* dest, CPixelBuffer* image, CZQRect* source, CZQPoint* origin) {
    RecordedCall& c = Add(RecordedCall::Image);
    c.image = image;
    if ((c.hasDest = dest != nullptr)) c.dest = *dest;
    if ((c.hasSource = source != nullptr)) c.source = *source;
    if ((c.hasOrigin = origin != nullptr)) c.origin = *origin;
    CGraphics::DrawImage(dest, image, source, origin);
}

// Only the rectangles and the origin are kept. The source surface is not stored, and the image
// pointer of the entry stays null.
void CallRecorder::DrawImage(CZQRect* dest, CGraphics* source, CZQRect* sourceRect, CZQPoint* origin) {
    RecordedCall& c = Add(RecordedCall::SurfaceImage);
    if ((c.hasDest = dest != nullptr)) c.dest = *dest;
    if ((c.hasSource = sourceRect != nullptr)) c.source = *sourceRect;
    if ((c.hasOrigin = origin != nullptr)) c.origin = *origin;
    CGraphics::DrawImage(dest, source, sourceRect, origin);
}

// The two ends go into the shared points list, so Points() and a replay treat a line like the
// other point-based calls.
void CallRecorder::DrawLine(CZQPoint from, CZQPoint to, unsigned int width, unsigned long colour) {
    RecordedCall& c = Add(RecordedCall::Line);
    c.points = {tagPOINT{from.x, from.y}, tagPOINT{to.x, to.y}};
    c.width = width;
    c.colour = colour;
    CGraphics::DrawLine(from, to, width, colour);
}

void CallRecorder::DrawTrapeziumLine(tagPOINT from, unsigned int fromWidth, tagPOINT to, unsigned int toWidth,
                                     unsigned long colour, bool bound) {
    RecordedCall& c = Add(RecordedCall::Trapezium);
    c.points = {from, to};
    c.width = fromWidth;
    c.toWidth = toWidth;
    c.colour = colour;
    c.bound = bound;
    CGraphics::DrawTrapeziumLine(from, fromWidth, to, toWidth, colour, bound);
}

void CallRecorder::Polygon(tagPOINT* points, unsigned long count, unsigned long colour) {
    RecordedCall& c = Add(RecordedCall::Polygon);
    if (points) c.points.assign(points, points + count);
    c.colour = colour;
    CGraphics::Polygon(points, count, colour);
}

// The font is copied by value, so the caller may change or reuse its object after the call without
// altering the record.
void CallRecorder::TextOut(CZQFont* font, CZQRect* rect, const wchar_t* text, AlignType align) {
    RecordedCall& c = Add(RecordedCall::Text);
    if (font) c.font = *font;
    if ((c.hasDest = rect != nullptr)) c.dest = *rect;
    if (text) c.text = text;
    c.align = align;
    CGraphics::TextOut(font, rect, text, align);
}

// The counts are signed here, so they are checked before they form an iterator range, which a
// negative count would make invalid. A negative width is recorded as 0, since the field is
// unsigned, while the base still gets the value as passed.
double CallRecorder::DrawDashedline(tagPOINT* points, int count, int width, int* dashes, int dashCount,
                                    int* gapColours, int gapColourCount, unsigned long colour, double phase) {
    RecordedCall& c = Add(RecordedCall::Dashed);
    if (points && count > 0) c.points.assign(points, points + count);
    c.width = width > 0 ? static_cast<unsigned>(width) : 0;
    if (dashes && dashCount > 0) c.dashes.assign(dashes, dashes + dashCount);
    if (gapColours && gapColourCount > 0) c.gapColours.assign(gapColours, gapColours + gapColourCount);
    c.colour = colour;
    c.phase = phase;
    return CGraphics::DrawDashedline(points, count, width, dashes, dashCount, gapColours, gapColourCount, colour,
                                     phase);
}

unsigned int CallRecorder::DrawTextAlongLine(CZQFont* font, const std::wstring& text, tagPOINT* points,
                                             unsigned int count, unsigned int spacing, unsigned int position) {
    RecordedCall& c = Add(RecordedCall::TextAlongLine);
    if (font) c.font = *font;
    c.text = text;
    if (points) c.points.assign(points, points + count);
    c.spacing = spacing;
    c.position = position;
    return CGraphics::DrawTextAlongLine(font, text, points, count, spacing, position);
}

// All arguments but reserved go into the record; reserved is only handed on to the base.
unsigned int CallRecorder::DrawImageAlongLine(tagPOINT* points, unsigned int count, CPixelBuffer* image,
                                              unsigned int spacing, unsigned int turn, unsigned int offset,
                                              unsigned int transparency, unsigned int reserved,
                                              unsigned int position) {
    RecordedCall& c = Add(RecordedCall::ImageAlongLine);
    if (points) c.points.assign(points, points + count);
    c.image = image;
    c.spacing = spacing;
    c.turn = turn;
    c.offset = offset;
    c.transparency = transparency;
    c.position = position;
    return CGraphics::DrawImageAlongLine(points, count, image, spacing, turn, offset, transparency, reserved,
                                         position);
}

}  // namespace zqbench
