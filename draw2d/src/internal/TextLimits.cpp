#include "TextLimits.h"

#include <algorithm>

namespace ZQ_Common {
namespace Draw2DInternal {

int TextLimits::PixelSize(const CZQFont& font) { return std::min(std::max(font.PixelSize(), 1), kMaxPixelSize); }

int TextLimits::HaloWidth(const CZQFont& font) {
    return std::min({std::max(font.HaloWidth(), 0), kMaxHalo, PixelSize(font)});
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
