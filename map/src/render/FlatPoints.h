// Geographic points to top-down pixels in integers, as GpToVp gives them.
#pragma once

#include <cstdint>

#include "MapView.h"
#include "ZQPlatform.h"

namespace ZQ_Common {
namespace render {

/// GpToVp for the many points of one frame's perspective lines and fills.
/// On a processor without a floating-point unit every double operation is
/// a library call and GpToVp takes six a point; here a point costs two
/// conversions from the bits of its coordinates (ZQTruncScaled) and four
/// 64-bit products, the terms taken from the view once (FlatTerms).
///
/// The coordinates are taken relative to the view's centre in units of at
/// most 1/4096 pixel and the matrix to 31 significant bits, so a point
/// lands where GpToVp puts it but where its exact position lies within
/// about 1/4096 pixel of a pixel edge (and exactly there where the terms and
/// the point are exact in those units, as at a scale of a power of two).
/// Points more than about 250,000 pixels from the centre, non-finite
/// ones and views whose terms do not fit take GpToVp itself.
class FlatPoints {
public:
    explicit FlatPoints(CZQMapView* view);

    /// Whether the view's terms are still those this was made from.
    bool Matches(const CZQMapView::FlatTerms& terms) const;
    CZQMapView* View() const { return m_view; }
    tagPOINT Convert(const CZQPointDouble& gp) const;

private:
    CZQMapView* m_view;
    CZQMapView::FlatTerms m_terms;
    bool m_integer = false;
    int m_shift = 0;             ///< degrees in units of 2^-m_shift
    int64_t m_ox = 0, m_oy = 0;  ///< the centre in those units
    /// The matrix per unit in 2^-kProduct pixels (kProduct = shift + the
    /// matrix's own fraction bits, the same for every view).
    int64_t m_a00 = 0, m_a10 = 0, m_a01 = 0, m_a11 = 0;
    /// The centre's matrix product: whole pixels (floor) and the fraction.
    int64_t m_ux = 0, m_uy = 0, m_fx = 0, m_fy = 0;
    /// − offset + anchor, added after the truncation.
    int64_t m_addX = 0, m_addY = 0;
};

}  // namespace render
}  // namespace ZQ_Common
