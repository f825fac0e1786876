// Where a text block goes inside its rectangle.
#pragma once

#include <pango/pango.h>

#include <cstdint>

#include "AlignType.h"

namespace ZQ_Common {
namespace Draw2DInternal {

/// An AlignType split into its horizontal and vertical steps (0 start,
/// 1 centre, 2 end). A value outside the enumeration counts as
/// ALIGN_LEFT_TOP.
class TextAlignment {
public:
    explicit TextAlignment(AlignType align);

    int Horizontal() const { return m_h; }
    int Vertical() const { return m_v; }
    /// How pango aligns the lines within the block.
    PangoAlignment LineAlignment() const;
    /// Where a block `block` long starts inside [first, last] by step: at
    /// first, in the middle (spare pixels rounded towards first) or against
    /// last. In 64 bits, so no int32 rectangle overflows.
    static int64_t Start(int64_t first, int64_t last, int64_t block, int step);

private:
    int m_h;
    int m_v;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
