// The one conversion from double to int used everywhere in the libraries.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace ZQ_Common {

/// Saturates a 64-bit integer to the int32 range.
inline int32_t ZQClamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

/// The truncation into fixed point: v · 2^shift (shift within
/// −1000 … 1000) truncated toward zero into 64 bits, NaN giving 0 and values
/// at or beyond ±2^62 saturating there. The scaling by a power of two is
/// exact (a result too small to be normal is below 1, and truncates to 0),
/// so the result is the truncation of the exact product on every target.
/// Where doubles are a library call (soft-float ARM) it is read from the
/// double's bits, with no call; elsewhere the processor multiplies. For
/// coordinates converted per vertex.
inline int64_t ZQTruncScaled(double v, int shift) {
    const int64_t limit = int64_t{1} << 62;
#if defined(__arm__) && defined(__SOFTFP__)
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const bool negative = (bits >> 63) != 0;
    if (biased == 0x7FF) {
        if ((bits & ((uint64_t{1} << 52) - 1)) != 0) return 0;  // NaN
        return negative ? -limit : limit;
    }
    if (biased == 0) return 0;  // zero, or far below one unit
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    // v = mantissa · 2^(biased − 1075).
    const int e = biased - 1075 + shift;
    uint64_t magnitude;
    if (e >= 10)
        magnitude = static_cast<uint64_t>(limit);
    else if (e >= 0)
        magnitude = mantissa << e;
    else if (e > -53)
        magnitude = mantissa >> -e;
    else
        magnitude = 0;
    if (magnitude > static_cast<uint64_t>(limit)) magnitude = static_cast<uint64_t>(limit);
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
#else
    // 2^shift from its bits; the product is exact but where it overflows
    // (saturated below) or falls below the normal range (below 1).
    const uint64_t b = static_cast<uint64_t>(1023 + shift) << 52;
    double power;
    std::memcpy(&power, &b, sizeof power);
    const double t = v * power;
    if (t > -4611686018427387904.0 && t < 4611686018427387904.0) return static_cast<int64_t>(t);
    if (!(t == t)) return 0;
    return t > 0 ? limit : -limit;
#endif
}

/// Truncates toward zero, as a C cast does inside the int32 range.
/// Outside it the plain cast is undefined behaviour, so this saturates:
/// values at or beyond the range give INT32_MIN / INT32_MAX, and NaN gives 0.
/// Inline because it sits on the per-vertex path of every conversion.
/// Where doubles are a library call (soft-float ARM) it is the same
/// truncation read from the double's bits (ZQTruncScaled), which spares the
/// four calls of the comparisons and the conversion.
inline int32_t ZQTrunc(double v) {
#if defined(__arm__) && defined(__SOFTFP__)
    return ZQClamp32(ZQTruncScaled(v, 0));
#else
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
#endif
}

}  // namespace ZQ_Common
