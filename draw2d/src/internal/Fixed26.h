// A point in 26.6 fixed-point pixels.
#pragma once

#include <cstdint>

namespace ZQ_Common {
namespace Draw2DInternal {

/// A point in 26.6 fixed-point pixels, in 64 bits: far-off points too.
struct Fixed26 {
    int64_t x, y;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
