#include "MapRender2D.h"

#include <cstdint>
#include <vector>

#include "CutArithmetic.h"
#include "MapView.h"
#include "ZQTrunc.h"

namespace ZQ_Common {

namespace {

using cut::AddClamp;
using cut::MulDiv;

// Crossing of the segment a–b with the vertical line x = c, measured from b.
tagPOINT CrossVertical(const tagPOINT& a, const tagPOINT& b, int32_t c) {
    const int64_t q = MulDiv(static_cast<int64_t>(a.y) - b.y, static_cast<int64_t>(b.x) - c,
                             static_cast<int64_t>(b.x) - a.x);
    return tagPOINT{c, AddClamp(b.y, q)};
}

// Crossing of the segment a–b with the horizontal line y = r, measured from b.
tagPOINT CrossHorizontal(const tagPOINT& a, const tagPOINT& b, int32_t r) {
    const int64_t q = MulDiv(static_cast<int64_t>(b.y) - r, static_cast<int64_t>(a.x) - b.x,
                             static_cast<int64_t>(b.y) - a.y);
    return tagPOINT{AddClamp(b.x, q), r};
}

// A geographic point to a device point: the view's pixel plus the offset,
// saturated so that a saturated pixel plus an offset stays defined.
tagPOINT ToDevice(CZQMapView* view, const CZQPointDouble& gp, int32_t offsetX, int32_t offsetY) {
    const tagPOINT p = view->GpToVp(gp);
    return tagPOINT{ZQClamp32(static_cast<int64_t>(p.x) + offsetX), ZQClamp32(static_cast<int64_t>(p.y) + offsetY)};
}

enum class Anchor { BottomCenter, RightCenter, Center };

// The destination of an image of source s's size anchored at p. w / 2 and
// h / 2 truncate toward zero, so an even-sized image reaches one pixel
// further left (up) of the anchor than right (down) of it.
CZQRect ImageRect(const tagPOINT& p, const CZQRect& s, Anchor anchor) {
    // In 64 bits: a saturated anchor or a huge source stays defined.
    const int64_t spanX = static_cast<int64_t>(s.right) - s.left;
    const int64_t spanY = static_cast<int64_t>(s.bottom) - s.top;
    const int64_t halfW = (spanX + 1) / 2;
    const int64_t halfH = (spanY + 1) / 2;
    int64_t left = 0;
    int64_t top = 0;
    switch (anchor) {
        case Anchor::BottomCenter:
            left = p.x - halfW;
            top = p.y - spanY;
            break;
        case Anchor::RightCenter:
            left = p.x - spanX;
            top = p.y - halfH;
            break;
        case Anchor::Center:
            left = p.x - halfW;
            top = p.y - halfH;
            break;
    }
    const int32_t l = ZQClamp32(left);
    const int32_t t = ZQClamp32(top);
    return CZQRect(l, t, ZQClamp32(l + spanX), ZQClamp32(t + spanY));
}

}  // namespace

CZQMapRender2D::CZQMapRender2D(unsigned int width, unsigned int height, CZQMapView* view)
    : CZQMapRender(width, height, view) {}
CZQMapRender2D::CZQMapRender2D(const CZQMapRender2D& other) = default;
CZQMapRender2D& CZQMapRender2D::operator=(const CZQMapRender2D& other) = default;
CZQMapRender2D::~CZQMapRender2D() {}

// ------------------------------------------------------------------ cutting

void CZQMapRender2D::SetCutType(int dx, int dy) {
    m_cutType = 0;
    m_moveDirection = tagPOINT{dx, dy};
    if (dx < 0) {
        m_cutType = 1;
        m_cutX = ZQClamp32(static_cast<int64_t>(dx) - 20 + m_graphics->Width());
    } else {
        m_cutType = 2;
        m_cutX = ZQClamp32(static_cast<int64_t>(dx) + 20);
    }
    if (dy < 0) {
        m_cutType |= 8;
        m_cutY = ZQClamp32(static_cast<int64_t>(dy) - 20 + m_graphics->Height());
    } else {
        m_cutType |= 4;
        m_cutY = ZQClamp32(static_cast<int64_t>(dy) + 20);
    }
    if (dx == 0 && dy == 0) m_cutType = 0;
}

void CZQMapRender2D::Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                          unsigned long colour, CZQRect* clip) {
    tagPOINT a = ToDevice(m_mapView, from, m_offsetX, m_offsetY);
    tagPOINT b = ToDevice(m_mapView, to, m_offsetX, m_offsetY);
    if (!clip->Intersect(a, b)) return;
    if (m_cutType != 0)
        DrawLine(a, b, width, colour);
    else
        m_graphics->DrawLine(CZQPoint(a), CZQPoint(b), width, colour);
}

void CZQMapRender2D::Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                          unsigned long colour) {
    const tagPOINT a = ToDevice(m_mapView, from, m_offsetX, m_offsetY);
    const tagPOINT b = ToDevice(m_mapView, to, m_offsetX, m_offsetY);
    if (m_cutType != 0)
        DrawLine(a, b, width, colour);
    else
        m_graphics->DrawLine(CZQPoint(a), CZQPoint(b), width, colour);
}

void CZQMapRender2D::DrawLine(tagPOINT a, tagPOINT b, unsigned int width, unsigned long colour) {
    if (m_cutType & 8)
        CutTop(a, b, width, colour);
    else if (m_cutType & 4)
        CutBottom(a, b, width, colour);
    else if (m_cutType & 1)
        CutLeft(a, b, width, colour);
    else if (m_cutType & 2)
        CutRight(a, b, width, colour);
}

void CZQMapRender2D::CutLeft(const tagPOINT& a, const tagPOINT& b, unsigned int width, unsigned long colour) {
    const int32_t c = m_cutX;
    if (a.x < c && b.x < c) return;
    if (a.x < c) {
        m_graphics->DrawLine(CZQPoint(b), CZQPoint(CrossVertical(a, b, c)), width, colour);
    } else if (b.x < c) {
        m_graphics->DrawLine(CZQPoint(a), CZQPoint(CrossVertical(a, b, c)), width, colour);
    } else {
        m_graphics->DrawLine(CZQPoint(a), CZQPoint(b), width, colour);
    }
}

void CZQMapRender2D::CutRight(const tagPOINT& a, const tagPOINT& b, unsigned int width, unsigned long colour) {
    const int32_t c = m_cutX;
    if (a.x > c && b.x > c) return;
    if (a.x > c) {
        m_graphics->DrawLine(CZQPoint(b), CZQPoint(CrossVertical(a, b, c)), width, colour);
    } else if (b.x > c) {
        m_graphics->DrawLine(CZQPoint(a), CZQPoint(CrossVertical(a, b, c)), width, colour);
    } else {
        m_graphics->DrawLine(CZQPoint(a), CZQPoint(b), width, colour);
    }
}

// The part of a segment outside the horizontal strip goes to the vertical
// cutter first, then the part inside is drawn whole; the two pieces share the
// crossing J.

void CZQMapRender2D::CutTop(const tagPOINT& a, const tagPOINT& b, unsigned int width, unsigned long colour) {
    auto vertical = [&](const tagPOINT& p, const tagPOINT& q) {
        if (m_cutType & 1)
            CutLeft(p, q, width, colour);
        else if (m_cutType & 2)
            CutRight(p, q, width, colour);
    };
    const int32_t r = m_cutY;
    if (a.y < r && b.y < r) {
        vertical(a, b);
    } else if (a.y < r) {
        const tagPOINT j = CrossHorizontal(a, b, r);
        vertical(a, j);
        m_graphics->DrawLine(CZQPoint(j), CZQPoint(b), width, colour);
    } else if (b.y < r) {
        const tagPOINT j = CrossHorizontal(a, b, r);
        vertical(b, j);
        m_graphics->DrawLine(CZQPoint(a), CZQPoint(j), width, colour);
    } else {
        m_graphics->DrawLine(CZQPoint(a), CZQPoint(b), width, colour);
    }
}

void CZQMapRender2D::CutBottom(const tagPOINT& a, const tagPOINT& b, unsigned int width, unsigned long colour) {
    auto vertical = [&](const tagPOINT& p, const tagPOINT& q) {
        if (m_cutType & 1)
            CutLeft(p, q, width, colour);
        else if (m_cutType & 2)
            CutRight(p, q, width, colour);
    };
    const int32_t r = m_cutY;
    if (a.y > r && b.y > r) {
        vertical(a, b);
    } else if (a.y > r) {
        const tagPOINT j = CrossHorizontal(a, b, r);
        vertical(a, j);
        m_graphics->DrawLine(CZQPoint(b), CZQPoint(j), width, colour);
    } else if (b.y > r) {
        const tagPOINT j = CrossHorizontal(a, b, r);
        vertical(b, j);
        m_graphics->DrawLine(CZQPoint(a), CZQPoint(j), width, colour);
    } else {
        m_graphics->DrawLine(CZQPoint(a), CZQPoint(b), width, colour);
    }
}

// ----------------------------------------------------------------- polygons

// One Sutherland–Hodgman pass that keeps both sides. prev is always an
// input vertex; a crossing is measured from cur, the next input vertex.
void CZQMapRender2D::CutPolygonVertical(tagPOINT* points, int count, tagPOINT* left, int& leftCount,
                                        tagPOINT* right, int& rightCount) {
    leftCount = 0;
    rightCount = 0;
    if (count <= 0) return;
    const int32_t c = m_cutX;
    tagPOINT prev = points[0];
    bool prevOut = prev.x > c;
    for (int i = 1; i <= count; ++i) {
        const tagPOINT cur = i == count ? points[0] : points[i];
        const bool curOut = cur.x > c;
        if (prevOut && curOut) {
            right[rightCount++] = prev;
        } else if (prevOut) {
            const tagPOINT k = CrossVertical(prev, cur, c);
            right[rightCount++] = prev;
            right[rightCount++] = k;
            left[leftCount++] = k;
        } else if (curOut) {
            const tagPOINT k = CrossVertical(prev, cur, c);
            left[leftCount++] = prev;
            left[leftCount++] = k;
            right[rightCount++] = k;
        } else {
            left[leftCount++] = prev;
        }
        prev = cur;
        prevOut = curOut;
    }
}

void CZQMapRender2D::CutPolygonHorizontal(tagPOINT* points, int count, tagPOINT* upper, int& upperCount,
                                          tagPOINT* lower, int& lowerCount) {
    upperCount = 0;
    lowerCount = 0;
    if (count <= 0) return;
    const int32_t r = m_cutY;
    tagPOINT prev = points[0];
    bool prevOut = prev.y > r;
    for (int i = 1; i <= count; ++i) {
        const tagPOINT cur = i == count ? points[0] : points[i];
        const bool curOut = cur.y > r;
        if (prevOut && curOut) {
            lower[lowerCount++] = prev;
        } else if (prevOut) {
            const tagPOINT k = CrossHorizontal(prev, cur, r);
            lower[lowerCount++] = prev;
            lower[lowerCount++] = k;
            upper[upperCount++] = k;
        } else if (curOut) {
            const tagPOINT k = CrossHorizontal(prev, cur, r);
            upper[upperCount++] = prev;
            upper[upperCount++] = k;
            lower[lowerCount++] = k;
        } else {
            upper[upperCount++] = prev;
        }
        prev = cur;
        prevOut = curOut;
    }
}

void CZQMapRender2D::Polygon(CZQPointDouble* points, unsigned int count, unsigned long colour) {
    if (count == 0) return;
    std::vector<tagPOINT> screen(count);
    for (unsigned int i = 0; i < count; ++i) screen[i] = ToDevice(m_mapView, points[i], m_offsetX, m_offsetY);
    if (m_cutType == 0) {
        m_graphics->Polygon(screen.data(), count, colour);
        return;
    }
    const bool bottomStrip = (m_cutType & 8) != 0;
    if (!bottomStrip && (m_cutType & 4) == 0) return;

    std::vector<tagPOINT> upper(2 * static_cast<size_t>(count));
    std::vector<tagPOINT> lower(2 * static_cast<size_t>(count));
    int nUpper = 0;
    int nLower = 0;
    CutPolygonHorizontal(screen.data(), static_cast<int>(count), upper.data(), nUpper, lower.data(), nLower);

    // The piece inside the horizontal strip is filled whatever its x, then of
    // the rest only the part inside the vertical strip. The two pieces meet
    // on the horizontal cut line, a pixel boundary for the drawing library's
    // fills, so they tile without a seam.
    tagPOINT* inside = bottomStrip ? lower.data() : upper.data();
    tagPOINT* rest = bottomStrip ? upper.data() : lower.data();
    const int nInside = bottomStrip ? nLower : nUpper;
    const int nRest = bottomStrip ? nUpper : nLower;
    if (nInside > 0) m_graphics->Polygon(inside, static_cast<unsigned long>(nInside), colour);
    if (nRest > 0) {
        std::vector<tagPOINT> left(2 * static_cast<size_t>(nRest));
        std::vector<tagPOINT> right(2 * static_cast<size_t>(nRest));
        int nLeft = 0;
        int nRight = 0;
        CutPolygonVertical(rest, nRest, left.data(), nLeft, right.data(), nRight);
        // Degenerate pieces (one or two points) are filled all the same.
        if ((m_cutType & 1) && nRight > 0)
            m_graphics->Polygon(right.data(), static_cast<unsigned long>(nRight), colour);
        else if ((m_cutType & 2) && nLeft > 0)
            m_graphics->Polygon(left.data(), static_cast<unsigned long>(nLeft), colour);
    }
}

// ------------------------------------------------------------------- images

void CZQMapRender2D::DrawImageBottomCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) {
    CZQRect s = source ? *source : image->GetRect();
    CZQRect d = ImageRect(ToDevice(m_mapView, at, m_offsetX, m_offsetY), s, Anchor::BottomCenter);
    m_graphics->DrawImage(&d, image, &s, nullptr);
}

void CZQMapRender2D::DrawImageRightCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) {
    CZQRect s = source ? *source : image->GetRect();
    CZQRect d = ImageRect(ToDevice(m_mapView, at, m_offsetX, m_offsetY), s, Anchor::RightCenter);
    m_graphics->DrawImage(&d, image, &s, nullptr);
}

void CZQMapRender2D::DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) {
    CZQRect s = source ? *source : image->GetRect();
    CZQRect d = ImageRect(ToDevice(m_mapView, at, m_offsetX, m_offsetY), s, Anchor::Center);
    m_graphics->DrawImage(&d, image, &s, nullptr);
}

void CZQMapRender2D::DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source, CZQRect* clip) {
    // The cut-off part is skipped by placing the image's source corner at
    // the unclipped destination corner and drawing only inside R. Advancing
    // the source instead would have to move it by exactly the columns and
    // rows cut off, and writing that into the caller's rectangle would make
    // a symbol drawn every frame creep and shrink; the caller's source is
    // therefore only read.
    CZQRect s = source ? *source : image->GetRect();
    CZQRect d = ImageRect(ToDevice(m_mapView, at, m_offsetX, m_offsetY), s, Anchor::Center);
    if (clip == nullptr) {
        m_graphics->DrawImage(&d, image, &s, nullptr);
        return;
    }
    CZQRect r;
    if (!CZQRect::Intersect(&r, clip, &d)) return;
    CZQPoint origin(static_cast<long>(d.left), static_cast<long>(d.top));
    m_graphics->DrawImage(&r, image, &s, &origin);
}

// ------------------------------------------------------ dashes and paths

void CZQMapRender2D::DrawDashedline(CZQPointDouble* points, int count, int width, int* dashes, int dashCount,
                                    int* gapColours, int gapColourCount, unsigned long colour, double phase) {
    const int n = count < 0 ? 0 : count;
    std::vector<tagPOINT> screen(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        screen[static_cast<size_t>(i)] = ToDevice(m_mapView, points[i], m_offsetX, m_offsetY);
    m_graphics->DrawDashedline(screen.data(), n, width, dashes, dashCount, gapColours, gapColourCount, colour,
                               phase);
}

void CZQMapRender2D::DrawDashedline(CZQPointDouble from, CZQPointDouble to, int width, int* dashes,
                                    int dashCount, int* gapColours, int gapColourCount, unsigned long colour,
                                    double phase, CZQRect* clip) {
    tagPOINT segment[2] = {ToDevice(m_mapView, from, m_offsetX, m_offsetY),
                           ToDevice(m_mapView, to, m_offsetX, m_offsetY)};
    if (!clip->Intersect(segment[0], segment[1])) return;
    m_graphics->DrawDashedline(segment, 2, width, dashes, dashCount, gapColours, gapColourCount, colour, phase);
}

void CZQMapRender2D::PolylineBound(CZQPointDouble* points, unsigned int count, unsigned int width,
                                   unsigned long colour) {
    Polyline(points, count, width, colour);
}

void CZQMapRender2D::DrawTextAlongLine(CZQFont* font, const std::wstring& text, CZQPointDouble* points,
                                       unsigned int count, unsigned int spacing, unsigned int position) {
    std::vector<tagPOINT> screen(count);
    for (unsigned int i = 0; i < count; ++i) screen[i] = ToDevice(m_mapView, points[i], m_offsetX, m_offsetY);
    m_graphics->DrawTextAlongLine(font, text, screen.data(), count, spacing, position);
}

void CZQMapRender2D::DrawImageAlongLine(CZQPointDouble* points, unsigned int count, CPixelBuffer* image,
                                        unsigned int spacing, unsigned int turn, unsigned int offset,
                                        unsigned int transparency, unsigned int reserved,
                                        unsigned int position) {
    std::vector<tagPOINT> screen(count);
    for (unsigned int i = 0; i < count; ++i) screen[i] = ToDevice(m_mapView, points[i], m_offsetX, m_offsetY);
    m_graphics->DrawImageAlongLine(screen.data(), count, image, spacing, turn, offset, transparency, reserved,
                                   position);
}

}  // namespace ZQ_Common
