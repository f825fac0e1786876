// The one conversion from double to int used everywhere in the libraries.
#pragma once

#include <cstdint>
#include <limits>

namespace ZQ_Common {

/// Truncates toward zero, as a C cast does inside the int32 range.
/// Outside it the plain cast is undefined behaviour, so this saturates:
/// values at or beyond the range give INT32_MIN / INT32_MAX, and NaN gives 0.
/// Inline because it sits on the per-vertex path of every conversion.
inline int32_t ZQTrunc(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

/// Saturates a 64-bit integer to the int32 range.
inline int32_t ZQClamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace ZQ_Common
