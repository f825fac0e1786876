/*
 * Splits an alignment value into column and row by threes, so 5 gives horizontal 2 and vertical 1.
 */
#include "TextAlignment.h"

namespace ZQ_Common {
namespace Draw2DInternal {

TextAlignment::TextAlignment(AlignType align) {
    const int a = align >= ALIGN_LEFT_TOP && align <= ALIGN_RIGHT_BOTTOM ? static_cast<int>(align) : 0;
    m_h = a % 3;
    m_v = a / 3;
}

PangoAlignment TextAlignment::LineAlignment() const {
    return m_h == 0 ? PANGO_ALIGN_LEFT : m_h == 1 ? PANGO_ALIGN_CENTER : PANGO_ALIGN_RIGHT;
}

int64_t TextAlignment::Start(int64_t first, int64_t last, int64_t block, int step) {
    // Room is negative for an oversized block: at -3, centring starts it 1 before first, and end
    // alignment 3 before.
    const int64_t room = last - first + 1 - block;
    if (step == 0) return first;
    if (step == 1) return first + room / 2;
    return first + room;
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
