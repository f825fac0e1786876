#include "ZQRect.h"

#include <algorithm>
#include <cmath>

#include "ZQTrunc.h"
#include "internal/SegmentClip.h"

namespace ZQ_Common {

CZQRect::CZQRect() : left(0), top(0), right(0), bottom(0) {}
CZQRect::CZQRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
CZQRect::~CZQRect() {}

namespace {

/// v + d saturated to int32. d is limited first: beyond ±2^33 every sum
/// saturates anyway, and the limit keeps the 64-bit addition from
/// overflowing for shifts near LONG_MAX.
int32_t Shifted(int32_t v, long d) {
    const int64_t limit = int64_t(1) << 33;
    const int64_t dd = std::min<int64_t>(std::max<int64_t>(d, -limit), limit);
    return ZQClamp32(static_cast<int64_t>(v) + dd);
}

}  // namespace

void CZQRect::Move(long dx, long dy) {
    left = Shifted(left, dx);
    right = Shifted(right, dx);
    top = Shifted(top, dy);
    bottom = Shifted(bottom, dy);
}

bool CZQRect::Contains(long x, long y) const { return x >= left && x <= right && y >= top && y <= bottom; }

bool CZQRect::Intersect(tagPOINT& a, tagPOINT& b) const {
    if (IsEmpty()) return false;
    // The part inside the closed rectangle, its cut ends rounded to the
    // nearest pixel and kept inside.
    const double x0 = a.x, y0 = a.y;
    const double dx = static_cast<double>(b.x) - x0, dy = static_cast<double>(b.y) - y0;
    double t0, t1;
    if (!Draw2DInternal::SegmentClip::Parameters(x0, y0, dx, dy, left, top, right, bottom, t0, t1)) return false;
    auto place = [&](double t) {
        double x = std::nearbyint(x0 + t * dx);
        double y = std::nearbyint(y0 + t * dy);
        x = std::min(std::max(x, static_cast<double>(left)), static_cast<double>(right));
        y = std::min(std::max(y, static_cast<double>(top)), static_cast<double>(bottom));
        return tagPOINT{ZQTrunc(x), ZQTrunc(y)};
    };
    const tagPOINT na = t0 > 0.0 ? place(t0) : a;
    const tagPOINT nb = t1 < 1.0 ? place(t1) : b;
    a = na;
    b = nb;
    return true;
}

bool CZQRect::Intersect(CZQRect* out, CZQRect* a, CZQRect* b) {
    if (a->IsEmpty() || b->IsEmpty()) return false;
    const int32_t l = std::max(a->left, b->left);
    const int32_t t = std::max(a->top, b->top);
    const int32_t r = std::min(a->right, b->right);
    const int32_t bo = std::min(a->bottom, b->bottom);
    if (r < l || bo < t) return false;
    out->left = l;
    out->top = t;
    out->right = r;
    out->bottom = bo;
    return true;
}

}  // namespace ZQ_Common
