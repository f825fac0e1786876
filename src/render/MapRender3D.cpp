#include "MapRender3D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CutArithmetic.h"
#include "MapView.h"
#include "ZQTrunc.h"

namespace ZQ_Common {

namespace {

// The perspective row above which labels, along-line images and dashes are
// cut away: near the horizon they would crowd into a few rows.
const int kTopCutRow = 80;

using cut::AddClamp;
using cut::MulDiv;

// A truncated width handed on as unsigned; the projected width is never
// negative, so only NaN (0 from ZQTrunc) and saturation reach the edges.
unsigned int ToWidth(double width) {
    const int32_t w = ZQTrunc(width);
    return w < 0 ? 0u : static_cast<unsigned int>(w);
}

enum class Anchor { BottomCenter, RightCenter, Center };

// The destination of an image of source s's size anchored at device point
// p. w / 2 and h / 2 truncate toward zero, so an even-sized image reaches one
// pixel further left (up) of the anchor than right (down) of it. Computed in
// 64 bits and saturated, so a huge source or a saturated anchor stays defined.
CZQRect ImageRect(const tagPOINT& p, const CZQRect& s, Anchor anchor) {
    const int64_t w = static_cast<int64_t>(s.right) - s.left + 1;
    const int64_t h = static_cast<int64_t>(s.bottom) - s.top + 1;
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    switch (anchor) {
        case Anchor::BottomCenter:
            left = p.x - w / 2;
            top = p.y - (h - 1);
            right = left + w - 1;
            bottom = p.y;
            break;
        case Anchor::RightCenter:
            left = p.x - (w - 1);
            top = p.y - h / 2;
            right = p.x;
            bottom = top + h - 1;
            break;
        case Anchor::Center:
            left = p.x - w / 2;
            top = p.y - h / 2;
            right = left + w - 1;
            bottom = top + h - 1;
            break;
    }
    return CZQRect(ZQClamp32(left), ZQClamp32(top), ZQClamp32(right), ZQClamp32(bottom));
}

// The bottom cut of a pair of top-down points at row b; see CutLineButtom.
bool CutBottom(tagPOINT& p1, tagPOINT& p2, int32_t b) {
    const bool below1 = p1.y > b;
    const bool below2 = p2.y > b;
    if (below1 && below2) return false;
    if (!below1 && !below2) return true;
    // Differences in 64 bits: exact in a double, and defined for any int32 ends.
    const double dx = static_cast<double>(static_cast<int64_t>(p1.x) - p2.x);
    const double dy = static_cast<double>(static_cast<int64_t>(p2.y) - b);
    const double span = static_cast<double>(static_cast<int64_t>(p2.y) - p1.y);
    const int32_t x = ZQTrunc(dx * dy / span + static_cast<double>(p2.x));
    tagPOINT& moved = below1 ? p1 : p2;
    moved.x = x;
    moved.y = b;
    return true;
}

// The top cut of a pair of perspective points at row top; see CutLineTop.
bool CutTop(tagPOINT& p1, tagPOINT& p2, int32_t top) {
    const bool above1 = p1.y < top;
    const bool above2 = p2.y < top;
    if (above1 && above2) return false;
    // The correction is only formed when exactly one end lies above the top
    // row. Forming it for every segment would divide by zero for a horizontal
    // segment below the row (p1.y == p2.y) and bring the host down; where an
    // end does move the result is the same.
    if (!above1 && !above2) return true;
    const int64_t q = MulDiv(static_cast<int64_t>(p1.x) - p2.x, static_cast<int64_t>(p2.y) - top,
                             static_cast<int64_t>(p2.y) - p1.y);
    tagPOINT& moved = above1 ? p1 : p2;
    moved.x = AddClamp(p2.x, q);
    moved.y = top;
    return true;
}

// p plus the offset, saturated so that a saturated pixel stays defined.
tagPOINT Offset(const tagPOINT& p, int32_t offsetX, int32_t offsetY) {
    return tagPOINT{ZQClamp32(static_cast<int64_t>(p.x) + offsetX), ZQClamp32(static_cast<int64_t>(p.y) + offsetY)};
}

// A top-down point to its device point: projected, then offset.
tagPOINT ToDevice(CZQMapView* view, const tagPOINT& topDown, int32_t offsetX, int32_t offsetY) {
    return Offset(view->View2DTo3D(topDown), offsetX, offsetY);
}

// The drawn width of a line end at top-down point p; a bound line (road
// casing) is two pixels wider so that it shows as a rim round the road.
unsigned int EndWidth(CZQMapView* view, const tagPOINT& p, unsigned int width, bool bound) {
    const double length =
        view->Lenth2Dto3D(static_cast<double>(width), CZQPointDouble(static_cast<double>(p.x), static_cast<double>(p.y)));
    return ToWidth(bound ? length + 2.0 : length);
}

// One segment of the along-line and dashed operations, from geographic ends
// to device points: cut at the bottom row, projected, cut at the top row,
// offset. False when nothing of it is left.
bool SegmentToDevice(CZQMapView* view, const CZQPointDouble& from, const CZQPointDouble& to, int32_t bottom,
                     int32_t offsetX, int32_t offsetY, tagPOINT* out) {
    tagPOINT p1 = view->GpToVp(from);
    tagPOINT p2 = view->GpToVp(to);
    if (!CutBottom(p1, p2, bottom)) return false;
    p1 = view->View2DTo3D(p1);
    p2 = view->View2DTo3D(p2);
    if (!CutTop(p1, p2, kTopCutRow)) return false;
    out[0] = Offset(p1, offsetX, offsetY);
    out[1] = Offset(p2, offsetX, offsetY);
    return true;
}

// The device anchor of an image at geographic point at, or false when the
// image is not drawn. Visible when the top-down anchor lies on the surface.
// It must not lie below the bottom row either: there, on a surface taller
// than the screen, it could reach the viewer's eye line, where the
// projection has no meaning.
bool ImageAnchor(CZQMapView* view, CGraphics* graphics, int32_t bottom, const CZQPointDouble& at, int32_t offsetX,
                 int32_t offsetY, tagPOINT& device) {
    const tagPOINT p = view->GpToVp(at);
    if (!graphics->GetRect().Contains(p.x, p.y) || p.y > bottom) return false;
    device = ToDevice(view, p, offsetX, offsetY);
    return true;
}

}  // namespace

CZQMapRender3D::CZQMapRender3D(unsigned int width, unsigned int height, CZQMapView* view)
    : CZQMapRender(width, height, view) {}
CZQMapRender3D::CZQMapRender3D(const CZQMapRender3D& other) = default;
CZQMapRender3D& CZQMapRender3D::operator=(const CZQMapRender3D& other) = default;
CZQMapRender3D::~CZQMapRender3D() {}

// ---------------------------------------------------------------------------
// Cuts

bool CZQMapRender3D::CutLineButtom(tagPOINT& p1, tagPOINT& p2) { return CutBottom(p1, p2, m_maxY); }

bool CZQMapRender3D::CutLineTop(tagPOINT& p1, tagPOINT& p2, int top) { return CutTop(p1, p2, top); }

void CZQMapRender3D::Swap(int& a, int& b) {
    // The exclusive-or exchange would zero a value exchanged with itself.
    if (&a == &b) return;
    a ^= b;
    b ^= a;
    a ^= b;
}

// ---------------------------------------------------------------------------
// Lines

void CZQMapRender3D::Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                          unsigned long colour) {
    tagPOINT p1 = m_mapView->GpToVp(from);
    tagPOINT p2 = m_mapView->GpToVp(to);
    if (!CutLineButtom(p1, p2)) return;
    const unsigned int w1 = EndWidth(m_mapView, p1, width, false);
    const unsigned int w2 = EndWidth(m_mapView, p2, width, false);
    p1 = ToDevice(m_mapView, p1, m_offsetX, m_offsetY);
    p2 = ToDevice(m_mapView, p2, m_offsetX, m_offsetY);
    m_graphics->DrawTrapeziumLine(p1, w1, p2, w2, colour, false);
}

void CZQMapRender3D::Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                          unsigned long colour, CZQRect* clip) {
    tagPOINT p1 = m_mapView->GpToVp(from);
    tagPOINT p2 = m_mapView->GpToVp(to);
    if (!CutLineButtom(p1, p2)) return;
    // The widths belong to the ends as the bottom cut left them; the clip
    // below only shortens the segment on the surface.
    const unsigned int w1 = EndWidth(m_mapView, p1, width, false);
    const unsigned int w2 = EndWidth(m_mapView, p2, width, false);
    p1 = ToDevice(m_mapView, p1, m_offsetX, m_offsetY);
    p2 = ToDevice(m_mapView, p2, m_offsetX, m_offsetY);
    if (!clip->Intersect(p1, p2)) return;
    m_graphics->DrawTrapeziumLine(p1, w1, p2, w2, colour, false);
}

void CZQMapRender3D::LineBound(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                               unsigned long colour) {
    tagPOINT p1 = m_mapView->GpToVp(from);
    tagPOINT p2 = m_mapView->GpToVp(to);
    if (!CutLineButtom(p1, p2)) return;
    const unsigned int w1 = EndWidth(m_mapView, p1, width, true);
    const unsigned int w2 = EndWidth(m_mapView, p2, width, true);
    p1 = ToDevice(m_mapView, p1, m_offsetX, m_offsetY);
    p2 = ToDevice(m_mapView, p2, m_offsetX, m_offsetY);
    m_graphics->DrawTrapeziumLine(p1, w1, p2, w2, colour, true);
}

void CZQMapRender3D::PolylineBound(CZQPointDouble* points, unsigned int count, unsigned int width,
                                   unsigned long colour) {
    if (count < 2) return;
    for (unsigned int i = 1; i < count; ++i) LineBound(points[i - 1], points[i], width, colour);
}

// ---------------------------------------------------------------------------
// Polygons

int CZQMapRender3D::CutPolygonBottom(tagPOINT* in, int count, tagPOINT* out) {
    if (count <= 0) return 0;
    const int32_t b = m_maxY;
    int written = 0;
    tagPOINT prev = in[0];
    bool prevOut = prev.y > b;
    for (int i = 1; i <= count; ++i) {
        const tagPOINT cur = i == count ? in[0] : in[i];
        const bool curOut = cur.y > b;
        if (!prevOut) out[written++] = prev;
        // The crossing is only formed for an edge that crosses the bottom
        // row. A horizontal edge (prev.y == cur.y) never does, and forming it
        // there would divide by zero and bring the host down.
        if (prevOut != curOut) {
            const int64_t q = MulDiv(static_cast<int64_t>(prev.x) - cur.x, static_cast<int64_t>(cur.y) - b,
                                     static_cast<int64_t>(cur.y) - prev.y);
            out[written++] = tagPOINT{AddClamp(cur.x, q), b};
        }
        prev = cur;
        prevOut = curOut;
    }
    return written;
}

void CZQMapRender3D::Polygon(CZQPointDouble* points, unsigned int count, unsigned long colour) {
    if (count == 0) return;
    std::vector<tagPOINT> topDown(count);
    for (unsigned int i = 0; i < count; ++i) topDown[i] = m_mapView->GpToVp(points[i]);
    // Each edge gives at most two points, so twice the vertex count suffices.
    std::vector<tagPOINT> cut(2 * static_cast<size_t>(count));
    const int n = CutPolygonBottom(topDown.data(), static_cast<int>(count), cut.data());
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) cut[i] = ToDevice(m_mapView, cut[i], m_offsetX, m_offsetY);
    m_graphics->Polygon(cut.data(), static_cast<unsigned long>(n), colour);
}

// ---------------------------------------------------------------------------
// Images at a point

void CZQMapRender3D::DrawImageBottomCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) {
    CZQRect whole = image->GetRect();
    if (source == nullptr) source = &whole;
    tagPOINT p;
    if (!ImageAnchor(m_mapView, m_graphics, m_maxY, at, m_offsetX, m_offsetY, p)) return;
    CZQRect dest = ImageRect(p, *source, Anchor::BottomCenter);
    m_graphics->DrawImage(&dest, image, source, nullptr);
}

void CZQMapRender3D::DrawImageRightCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) {
    CZQRect whole = image->GetRect();
    if (source == nullptr) source = &whole;
    tagPOINT p;
    if (!ImageAnchor(m_mapView, m_graphics, m_maxY, at, m_offsetX, m_offsetY, p)) return;
    CZQRect dest = ImageRect(p, *source, Anchor::RightCenter);
    m_graphics->DrawImage(&dest, image, source, nullptr);
}

void CZQMapRender3D::DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) {
    CZQRect whole = image->GetRect();
    if (source == nullptr) source = &whole;
    tagPOINT p;
    if (!ImageAnchor(m_mapView, m_graphics, m_maxY, at, m_offsetX, m_offsetY, p)) return;
    CZQRect dest = ImageRect(p, *source, Anchor::Center);
    m_graphics->DrawImage(&dest, image, source, nullptr);
}

void CZQMapRender3D::DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source, CZQRect* clip) {
    CZQRect whole = image->GetRect();
    if (source == nullptr) source = &whole;
    tagPOINT p;
    if (!ImageAnchor(m_mapView, m_graphics, m_maxY, at, m_offsetX, m_offsetY, p)) return;
    CZQRect dest = ImageRect(p, *source, Anchor::Center);
    CZQRect drawn = dest;
    if (clip != nullptr && !CZQRect::Intersect(&drawn, clip, &dest)) return;
    // The origin pins the source corner to the unclipped corner, so the
    // clipped part lands on the pixels it would cover unclipped.
    CZQPoint origin(static_cast<long>(dest.left), static_cast<long>(dest.top));
    m_graphics->DrawImage(&drawn, image, source, &origin);
}

// ---------------------------------------------------------------------------
// Along-line drawing and dashes: one library call per surviving segment, the
// continuation value of each call fed into the next one drawn.

void CZQMapRender3D::DrawTextAlongLine(CZQFont* font, const std::wstring& text, CZQPointDouble* points,
                                       unsigned int count, unsigned int spacing, unsigned int position) {
    if (count < 2) return;
    tagPOINT segment[2];
    for (unsigned int k = 0; k + 1 < count; ++k) {
        if (!SegmentToDevice(m_mapView, points[k], points[k + 1], m_maxY, m_offsetX, m_offsetY, segment)) continue;
        position = m_graphics->DrawTextAlongLine(font, text, segment, 2, spacing, position);
    }
}

void CZQMapRender3D::DrawImageAlongLine(CZQPointDouble* points, unsigned int count, CPixelBuffer* image,
                                        unsigned int spacing, unsigned int turn, unsigned int offset,
                                        unsigned int transparency, unsigned int reserved, unsigned int position) {
    if (count < 2) return;
    tagPOINT segment[2];
    for (unsigned int k = 0; k + 1 < count; ++k) {
        if (!SegmentToDevice(m_mapView, points[k], points[k + 1], m_maxY, m_offsetX, m_offsetY, segment)) continue;
        position = m_graphics->DrawImageAlongLine(segment, 2, image, spacing, turn, offset, transparency, reserved,
                                                  position);
    }
}

void CZQMapRender3D::DrawDashedline(CZQPointDouble* points, int count, int width, int* dashes, int dashCount,
                                    int* gapColours, int gapColourCount, unsigned long colour, double phase) {
    if (count < 2) return;
    tagPOINT segment[2];
    for (int k = 0; k + 1 < count; ++k) {
        if (!SegmentToDevice(m_mapView, points[k], points[k + 1], m_maxY, m_offsetX, m_offsetY, segment)) continue;
        phase = m_graphics->DrawDashedline(segment, 2, width, dashes, dashCount, gapColours, gapColourCount, colour,
                                           phase);
    }
}

void CZQMapRender3D::DrawDashedline(CZQPointDouble from, CZQPointDouble to, int width, int* dashes, int dashCount,
                                    int* gapColours, int gapColourCount, unsigned long colour, double phase,
                                    CZQRect* clip) {
    tagPOINT segment[2];
    if (!SegmentToDevice(m_mapView, from, to, m_maxY, m_offsetX, m_offsetY, segment)) return;
    if (!clip->Intersect(segment[0], segment[1])) return;
    m_graphics->DrawDashedline(segment, 2, width, dashes, dashCount, gapColours, gapColourCount, colour, phase);
}

}  // namespace ZQ_Common
