// floor(sqrt(n)) in integers, one result bit at a time: the lengths the
// integer stroking and dashing need, the same on every target.
#pragma once

#include <cstdint>

namespace ZQ_Common {
namespace Draw2DInternal {

inline uint32_t IntegerSqrt32(uint32_t n) {
    uint32_t res = 0, bit = n ? uint32_t(1) << ((31 - __builtin_clz(n)) & ~1) : 0;
    while (bit) {
        if (n >= res + bit) {
            n -= res + bit;
            res = (res >> 1) + bit;
        } else {
            res >>= 1;
        }
        bit >>= 2;
    }
    return res;
}

// 32-bit steps where the value allows: on a 32-bit processor a 64-bit step
// costs several.
inline uint64_t IntegerSqrt(uint64_t n) {
    if (n <= UINT32_MAX) return IntegerSqrt32(static_cast<uint32_t>(n));
    uint64_t res = 0, bit = uint64_t(1) << ((63 - __builtin_clzll(n)) & ~1);
    while (bit) {
        if (n >= res + bit) {
            n -= res + bit;
            res = (res >> 1) + bit;
        } else {
            res >>= 1;
        }
        bit >>= 2;
    }
    return res;
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
