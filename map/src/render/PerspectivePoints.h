// Top-down points to perspective device points and line widths, in integers.
#pragma once

#include <cstdint>

#include "MapView.h"
#include "ZQPlatform.h"

namespace ZQ_Common {
namespace render {

/// The perspective renderer's per-point work for its polyline operation:
/// a top-down point to its device point (View2DTo3D, then the offset) and
/// a line's width there (Lenth2Dto3D, truncated), in one step that shares
/// the point's depth. On a processor without a floating-point unit every
/// double operation is a library call, and the double formulas take some
/// forty of them a point; here the sine and cosine are taken once, in 24
/// fractional bits, and a point costs three 64-bit integer divisions.
///
/// The quotients are the exact ones of the formula with those terms,
/// truncated toward zero as ZQTrunc truncates, so a point lands where the
/// double projection puts it but where the two round differently about a
/// pixel edge. Points whose products would not fit 64 bits (far off the
/// screen, or a view of unusual terms) take the view's own double
/// formulas.
class PerspectivePoints {
public:
    /// Takes the view's terms (a few double operations) and the offset.
    PerspectivePoints(CZQMapView* view, int32_t offsetX, int32_t offsetY);

    /// Whether the view's terms and the offset are still those this was
    /// made from (compared as integers, bit for bit).
    bool Matches(const CZQMapView::PerspectiveTerms& terms, int32_t offsetX, int32_t offsetY) const;
    CZQMapView* View() const { return m_view; }

    /// The device point of top-down point p (on or above the bottom row)
    /// and the drawn width of `width` there: truncated, plus two for a
    /// casing (bound), saturated to 0 … INT32_MAX.
    void Project(const tagPOINT& p, unsigned int width, bool bound, tagPOINT& device, unsigned int& drawn) const;

private:
    void ProjectInDoubles(const tagPOINT& p, unsigned int width, bool bound, tagPOINT& device,
                          unsigned int& drawn) const;

    CZQMapView* m_view;
    CZQMapView::PerspectiveTerms m_terms;
    int32_t m_offsetX, m_offsetY;
    bool m_integer = false;        ///< whether the terms allow the integer path at all
    int64_t m_sin = 0, m_cos = 0;  ///< in 24 fractional bits
    int64_t m_d = 0, m_e = 0, m_w2 = 0, m_h2 = 0, m_hd = 0;
    int64_t m_widthFactor = 0;  ///< lengthEnlarged · cos + 1, in 24 fractional bits
};

}  // namespace render
}  // namespace ZQ_Common
