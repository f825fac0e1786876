// The gap a line-gap-width casing leaves clear, in whole pixels.
#pragma once

#include "ZQ_Common/Style/StyleDocument.h"

namespace zqmap {

/// A casing (a line layer with `line-gap-width`) is drawn as two lines
/// either side of its gap. Most styles draw the road itself in the gap with
/// a later layer whose `line-width` is the gap; where the casing's inner
/// edge and the road's edge met, both antialiased, each would half cover
/// the same pixels and the background would show through between them as a
/// light seam. So when a later opaque, solid line layer of the same source
/// layer fills the gap (its width equals the casing's gap at every zoom),
/// the casing is drawn whole under it: the same picture without the seam,
/// and one stroke instead of two. A gap nothing fills is drawn at its width.
class CasingGap {
public:
    /// Reads `layer`'s place in `style` once: whether a later line layer
    /// fills its gap.
    CasingGap(const zqstyle::StyleDocument& style, const zqstyle::StyleLayer& layer);

    bool Filled() const { return m_filled; }
    /// The gap in pixels for a casing `drawn` pixels across whose gap is
    /// `gap`: the gap's width as a line of that width is drawn, leaving at
    /// least a pixel of casing on either side; 0 (no gap: drawn whole) when
    /// filled or for a casing too narrow for that.
    unsigned int Pixels(double gap, unsigned int drawn) const;

private:
    bool m_filled = false;
};

}  // namespace zqmap
