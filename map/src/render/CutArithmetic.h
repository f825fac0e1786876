// Integer arithmetic shared by the two renderers' cutters.
#pragma once

#include <cstdint>

#include "ZQTrunc.h"

namespace ZQ_Common {
namespace cut {

/// (p × q) / d with the quotient truncated toward zero, exact for any
/// differences of two int32 values: their magnitudes stay below 2^32, so the
/// product of the magnitudes fits in 64 unsigned bits even where the signed
/// 64-bit product would not. d must not be 0. The result saturates to int64.
inline int64_t MulDiv(int64_t p, int64_t q, int64_t d) {
    const bool negative = ((p < 0) != (q < 0)) != (d < 0);
    const uint64_t up = p < 0 ? 0 - static_cast<uint64_t>(p) : static_cast<uint64_t>(p);
    const uint64_t uq = q < 0 ? 0 - static_cast<uint64_t>(q) : static_cast<uint64_t>(q);
    const uint64_t ud = d < 0 ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
    const uint64_t magnitude = up * uq / ud;
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX);
    if (magnitude > limit) return negative ? INT64_MIN : INT64_MAX;
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

/// base + value, saturated to int32. A correction may exceed the int32 range
/// while the sum does not (ends near both edges of the range), so it is
/// added whole; beyond ±2^40 the sum saturates anyway, and bounding it there
/// keeps the 64-bit addition in range.
inline int32_t AddClamp(int32_t base, int64_t value) {
    const int64_t bound = static_cast<int64_t>(1) << 40;
    if (value > bound) value = bound;
    if (value < -bound) value = -bound;
    return ZQClamp32(static_cast<int64_t>(base) + value);
}

}  // namespace cut
}  // namespace ZQ_Common
