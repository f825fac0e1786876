// An integer rectangle with inclusive edges.
#pragma once

#include <cstdint>

#include "ZQDraw2DExport.h"
#include "ZQPlatform.h"
#include "ZQTrunc.h"

namespace ZQ_Common {

/// Left, top, right, bottom in pixels, all four edges inclusive:
/// width = right - left + 1. A rectangle with right < left or
/// bottom < top is empty: it contains nothing and meets nothing.
class ZQ_DRAW2D_API CZQRect {
public:
    /// (0, 0, 0, 0): the single pixel at the origin.
    CZQRect();
    CZQRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    ~CZQRect();

    /// Translates all four edges; computed in 64 bits and saturated to int32.
    void Move(long dx, long dy);
    /// True when (x, y) lies inside, edges included.
    bool Contains(long x, long y) const;
    /// Clips the segment a–b to this rectangle in place. Returns false, and
    /// leaves both points unchanged, when no part of the segment lies inside
    /// (an empty rectangle meets nothing). Otherwise each end that lay outside
    /// is moved onto the rectangle's border, to the pixel nearest the exact
    /// crossing (computed in doubles from the original ends, so any int32
    /// input is exact enough and nothing overflows); ends inside stay put.
    /// A segment that only touches a corner or an edge counts as meeting it.
    bool Intersect(tagPOINT& a, tagPOINT& b) const;
    /// out = a ∩ b. Returns false when they are disjoint (or either is empty);
    /// out is then left unchanged. out may be the same object as a or b.
    static bool Intersect(CZQRect* out, CZQRect* a, CZQRect* b);

    /// right − left + 1 and bottom − top + 1, formed in 64 bits and saturated
    /// to int32: a rectangle across the whole int32 range is INT32_MAX wide.
    int32_t Width() const { return ZQClamp32(static_cast<int64_t>(right) - left + 1); }
    int32_t Height() const { return ZQClamp32(static_cast<int64_t>(bottom) - top + 1); }
    bool IsEmpty() const { return right < left || bottom < top; }

    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

inline bool operator==(const CZQRect& a, const CZQRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const CZQRect& a, const CZQRect& b) { return !(a == b); }

}  // namespace ZQ_Common
