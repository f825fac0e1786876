#include "MapRender3D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FlatPoints.h"
#include "MapView.h"
#include "PerspectivePoints.h"
#include "RenderCommon.h"
#include "ZQTrunc.h"

namespace ZQ_Common {

namespace {

// The perspective row above which labels, along-line images and dashes are
// cut away: near the horizon they would crowd into a few rows.
const int kTopCutRow = 80;

using render::Anchor;
using render::Axis;
using render::Offset;

// A truncated width handed on as unsigned; the projected width is never
// negative, so only NaN (0 from ZQTrunc) and saturation reach the edges.
unsigned int ToWidth(double width) {
    const int32_t w = ZQTrunc(width);
    return w < 0 ? 0u : static_cast<unsigned int>(w);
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
    // The crossing is only formed when exactly one end lies above the top
    // row. Forming it for every segment would divide by zero for a horizontal
    // segment below the row (p1.y == p2.y) and bring the host down; where an
    // end does move the result is the same.
    if (!above1 && !above2) return true;
    const tagPOINT crossing = render::Crossing(p1, p2, Axis::Y, top);
    tagPOINT& moved = above1 ? p1 : p2;
    moved = crossing;
    return true;
}

// A top-down point to its device point: projected, then offset.
tagPOINT ToDevice(CZQMapView* view, const tagPOINT& topDown, int32_t offsetX, int32_t offsetY) {
    return Offset(view->View2DTo3D(topDown), offsetX, offsetY);
}

// The drawn width of a line end at top-down point p; a bound line (road
// casing) is two pixels wider so that it shows as a rim round the road.
unsigned int EndWidth(CZQMapView* view, const tagPOINT& p, unsigned int width, bool bound) {
    const double length = view->Lenth2Dto3D(static_cast<double>(width),
                                            CZQPointDouble(static_cast<double>(p.x), static_cast<double>(p.y)));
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

// Draws a path one surviving segment at a time (see SegmentToDevice),
// feeding the value each drawing call returns (the continuation) into the
// next call drawn: draw(segment, value) returns the new value.
template <typename Value, typename Draw>
void AlongSegments(CZQMapView* view, const CZQPointDouble* points, size_t count, int32_t bottom, int32_t offsetX,
                   int32_t offsetY, Value value, Draw draw) {
    tagPOINT segment[2];
    for (size_t k = 0; k + 1 < count; ++k) {
        if (!SegmentToDevice(view, points[k], points[k + 1], bottom, offsetX, offsetY, segment)) continue;
        value = draw(segment, value);
    }
}

}  // namespace

CZQMapRender3D::CZQMapRender3D(unsigned int width, unsigned int height, CZQMapView* view)
    : CZQMapRender(width, height, view) {}
CZQMapRender3D::CZQMapRender3D(const CZQMapRender3D& other) : CZQMapRender(other) {}
CZQMapRender3D& CZQMapRender3D::operator=(const CZQMapRender3D& other) {
    CZQMapRender::operator=(other);
    m_flat.reset();
    m_project.reset();
    return *this;
}
CZQMapRender3D::~CZQMapRender3D() {}

const render::FlatPoints& CZQMapRender3D::Flat() {
    if (!m_flat || m_flat->View() != m_mapView || !m_flat->Matches(m_mapView->GetFlatTerms()))
        m_flat.reset(new render::FlatPoints(m_mapView));
    return *m_flat;
}

const render::PerspectivePoints& CZQMapRender3D::Project() {
    if (!m_project || m_project->View() != m_mapView ||
        !m_project->Matches(m_mapView->GetPerspectiveTerms(), m_offsetX, m_offsetY))
        m_project.reset(new render::PerspectivePoints(m_mapView, m_offsetX, m_offsetY));
    return *m_project;
}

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

void CZQMapRender3D::DrawSegment(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                                 unsigned long colour, bool bound, CZQRect* clip) {
    if (m_graphics == nullptr) return;
    tagPOINT p1 = m_mapView->GpToVp(from);
    tagPOINT p2 = m_mapView->GpToVp(to);
    if (!CutLineButtom(p1, p2)) return;
    // The widths belong to the ends as the bottom cut left them; a clip
    // only shortens the segment on the surface.
    const unsigned int w1 = EndWidth(m_mapView, p1, width, bound);
    const unsigned int w2 = EndWidth(m_mapView, p2, width, bound);
    p1 = ToDevice(m_mapView, p1, m_offsetX, m_offsetY);
    p2 = ToDevice(m_mapView, p2, m_offsetX, m_offsetY);
    if (clip != nullptr && !clip->Intersect(p1, p2)) return;
    m_graphics->DrawTrapeziumLine(p1, w1, p2, w2, colour, bound);
}

void CZQMapRender3D::Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                          unsigned long colour) {
    DrawSegment(from, to, width, colour, false, nullptr);
}

void CZQMapRender3D::Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                          unsigned long colour, CZQRect* clip) {
    DrawSegment(from, to, width, colour, false, clip);
}

void CZQMapRender3D::LineBound(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                               unsigned long colour) {
    DrawSegment(from, to, width, colour, true, nullptr);
}

void CZQMapRender3D::PolylineBound(CZQPointDouble* points, unsigned int count, unsigned int width,
                                   unsigned long colour) {
    if (m_graphics == nullptr || count < 2) return;
    for (unsigned int i = 1; i < count; ++i) LineBound(points[i - 1], points[i], width, colour);
}

void CZQMapRender3D::DrawPolyline(CZQPointDouble* points, unsigned int count, double width, unsigned long colour,
                                  CGraphics::LineCap, CGraphics::LineJoin) {
    // Whole pixels, at least 1, as the segment calls take them. (The
    // comparison only for a width below 1: on a processor without a
    // floating-point unit it is a library call.)
    const int32_t whole = ZQTrunc(width);
    if (whole < 1 && !(width > 0)) return;
    DrawProjectedPolyline(points, count, whole < 1 ? 1u : static_cast<unsigned int>(whole), colour, false);
}

void CZQMapRender3D::DrawPolylineBound(CZQPointDouble* points, unsigned int count, unsigned int width,
                                       unsigned long colour) {
    DrawProjectedPolyline(points, count, width, colour, true);
}

void CZQMapRender3D::DrawProjectedPolyline(const CZQPointDouble* points, unsigned int count, unsigned int width,
                                           unsigned long colour, bool bound) {
    if (m_graphics == nullptr || points == nullptr || count < 2) return;
    m_piece.clear();
    m_pieceWidths.clear();
    const render::PerspectivePoints& project = Project();
    const auto add = [&](const tagPOINT& topDown) {
        tagPOINT device;
        unsigned int drawn;
        project.Project(topDown, width, bound, device, drawn);
        m_piece.push_back(device);
        m_pieceWidths.push_back(drawn);
    };
    const auto finish = [&]() {
        if (m_piece.size() >= 2)
            m_graphics->DrawTaperedPolyline(m_piece.data(), m_pieceWidths.data(),
                                            static_cast<unsigned int>(m_piece.size()), colour, bound);
        m_piece.clear();
        m_pieceWidths.clear();
    };
    const auto same = [](const tagPOINT& a, const tagPOINT& b) { return a.x == b.x && a.y == b.y; };
    const render::FlatPoints& flat = Flat();
    tagPOINT last = flat.Convert(points[0]);
    for (unsigned int i = 1; i < count; ++i) {
        const tagPOINT from = last, to = flat.Convert(points[i]);
        last = to;
        tagPOINT p1 = from, p2 = to;
        if (!CutLineButtom(p1, p2)) {
            finish();
            continue;
        }
        // A start moved onto the bottom row begins a new piece; an end moved
        // there closes the piece.
        if (!same(p1, from)) finish();
        if (m_piece.empty()) add(p1);
        add(p2);
        if (!same(p2, to)) finish();
    }
    finish();
}

// ---------------------------------------------------------------------------
// Polygons

int CZQMapRender3D::CutPolygonBottom(tagPOINT* in, int count, tagPOINT* out) {
    // The part on and above the bottom row: the low side of the split.
    int written = 0;
    int unused = 0;
    render::SplitRing(in, count, Axis::Y, m_maxY, out, written, nullptr, unused);
    return written;
}

void CZQMapRender3D::Polygon(CZQPointDouble* points, unsigned int count, unsigned long colour) {
    if (m_graphics == nullptr || count == 0) return;
    std::vector<tagPOINT> topDown(count);
    for (unsigned int i = 0; i < count; ++i) topDown[i] = m_mapView->GpToVp(points[i]);
    // Each edge gives at most two points, so twice the vertex count suffices.
    std::vector<tagPOINT> cut(2 * static_cast<size_t>(count));
    const int n = CutPolygonBottom(topDown.data(), static_cast<int>(count), cut.data());
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) cut[i] = ToDevice(m_mapView, cut[i], m_offsetX, m_offsetY);
    m_graphics->Polygon(cut.data(), static_cast<unsigned long>(n), colour);
}

void CZQMapRender3D::FillPolygon(CZQPointDouble* points, const unsigned int* ringSizes, unsigned int ringCount,
                                 unsigned long colour, bool antialias) {
    if (m_graphics == nullptr || points == nullptr || ringSizes == nullptr || ringCount == 0) return;
    const render::FlatPoints& flat = Flat();
    const render::PerspectivePoints& project = Project();
    m_fill.clear();
    m_fillSizes.clear();
    size_t at = 0;
    for (unsigned int k = 0; k < ringCount; ++k) {
        const unsigned int n = ringSizes[k];
        const CZQPointDouble* ring = points + at;
        at += n;
        if (n < 3) continue;
        m_ring.resize(n);
        for (unsigned int i = 0; i < n; ++i) m_ring[i] = flat.Convert(ring[i]);
        // Each edge gives at most two points.
        const size_t first = m_fill.size();
        m_fill.resize(first + 2 * static_cast<size_t>(n));
        const int cut = CutPolygonBottom(m_ring.data(), static_cast<int>(n), m_fill.data() + first);
        m_fill.resize(first + static_cast<size_t>(cut > 0 ? cut : 0));
        if (cut < 3) {
            m_fill.resize(first);
            continue;
        }
        for (size_t i = first; i < m_fill.size(); ++i) {
            tagPOINT device;
            unsigned int unused;
            project.Project(m_fill[i], 0, false, device, unused);
            // On whole pixels, in 1/64 pixel.
            m_fill[i] = tagPOINT{ZQClamp32(static_cast<int64_t>(device.x) * 64),
                                 ZQClamp32(static_cast<int64_t>(device.y) * 64)};
        }
        m_fillSizes.push_back(static_cast<unsigned int>(cut));
    }
    if (m_fillSizes.empty()) return;
    m_graphics->FillPolygonFixed(m_fill.data(), m_fillSizes.data(), static_cast<unsigned int>(m_fillSizes.size()),
                                 colour, antialias, nullptr);
}

// ---------------------------------------------------------------------------
// Images at a point

bool CZQMapRender3D::ImageAnchor(const CZQPointDouble& at, tagPOINT& device) {
    if (m_graphics == nullptr) return false;
    const tagPOINT p = m_mapView->GpToVp(at);
    // Not below the bottom row either: there, on a surface taller than the
    // screen, the anchor could reach the viewer's eye line, where the
    // projection has no meaning.
    if (!m_graphics->GetRect().Contains(p.x, p.y) || p.y > m_maxY) return false;
    device = ToDevice(m_mapView, p, m_offsetX, m_offsetY);
    return true;
}

void CZQMapRender3D::DrawImageBottomCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) {
    tagPOINT p;
    if (ImageAnchor(at, p)) render::DrawImageAt(m_graphics, p, image, source, Anchor::BottomCenter);
}

void CZQMapRender3D::DrawImageRightCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) {
    tagPOINT p;
    if (ImageAnchor(at, p)) render::DrawImageAt(m_graphics, p, image, source, Anchor::RightCenter);
}

void CZQMapRender3D::DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) {
    tagPOINT p;
    if (ImageAnchor(at, p)) render::DrawImageAt(m_graphics, p, image, source, Anchor::Center);
}

void CZQMapRender3D::DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source, CZQRect* clip) {
    // Pinned to the unclipped corner, with a clip or without one.
    tagPOINT p;
    if (ImageAnchor(at, p)) render::DrawImageCenterPinned(m_graphics, p, image, source, clip);
}

// ---------------------------------------------------------------------------
// Along-line drawing and dashes: one library call per surviving segment, the
// continuation value of each call fed into the next one drawn.

void CZQMapRender3D::DrawTextAlongLine(CZQFont* font, const std::wstring& text, CZQPointDouble* points,
                                       unsigned int count, unsigned int spacing, unsigned int position) {
    if (m_graphics == nullptr) return;
    AlongSegments(m_mapView, points, count, m_maxY, m_offsetX, m_offsetY, position,
                  [&](tagPOINT* segment, unsigned int value) {
                      return m_graphics->DrawTextAlongLine(font, text, segment, 2, spacing, value);
                  });
}

void CZQMapRender3D::DrawImageAlongLine(CZQPointDouble* points, unsigned int count, CPixelBuffer* image,
                                        unsigned int spacing, unsigned int turn, unsigned int offset,
                                        unsigned int transparency, unsigned int reserved, unsigned int position) {
    if (m_graphics == nullptr) return;
    AlongSegments(m_mapView, points, count, m_maxY, m_offsetX, m_offsetY, position,
                  [&](tagPOINT* segment, unsigned int value) {
                      return m_graphics->DrawImageAlongLine(segment, 2, image, spacing, turn, offset, transparency,
                                                            reserved, value);
                  });
}

void CZQMapRender3D::DrawDashedline(CZQPointDouble* points, int count, int width, int* dashes, int dashCount,
                                    int* gapColours, int gapColourCount, unsigned long colour, double phase) {
    if (m_graphics == nullptr || count < 2) return;
    AlongSegments(m_mapView, points, static_cast<size_t>(count), m_maxY, m_offsetX, m_offsetY, phase,
                  [&](tagPOINT* segment, double value) {
                      return m_graphics->DrawDashedline(segment, 2, width, dashes, dashCount, gapColours,
                                                        gapColourCount, colour, value);
                  });
}

void CZQMapRender3D::DrawDashedline(CZQPointDouble from, CZQPointDouble to, int width, int* dashes, int dashCount,
                                    int* gapColours, int gapColourCount, unsigned long colour, double phase,
                                    CZQRect* clip) {
    if (m_graphics == nullptr) return;
    tagPOINT segment[2];
    if (!SegmentToDevice(m_mapView, from, to, m_maxY, m_offsetX, m_offsetY, segment)) return;
    if (!clip->Intersect(segment[0], segment[1])) return;
    m_graphics->DrawDashedline(segment, 2, width, dashes, dashCount, gapColours, gapColourCount, colour, phase);
}

}  // namespace ZQ_Common
