// The platform's screen point.
#pragma once

#include <cstdint>

/// A screen point in whole pixels: origin at the top left, y downwards.
/// A plain aggregate, as the platform defines it: `tagPOINT p{10, 20};`.
struct tagPOINT {
    int32_t x;
    int32_t y;
};

inline bool operator==(const tagPOINT& a, const tagPOINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const tagPOINT& a, const tagPOINT& b) { return !(a == b); }
