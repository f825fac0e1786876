#include "FlatPoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZQTrunc.h"

namespace ZQ_Common {
namespace render {

namespace {

// Fraction bits of a point's product: units × matrix, for every view.
const int kProduct = 43;
// A converted coordinate's distance from the centre beyond which the
// products could pass 2^61.
const int64_t kReach = int64_t{1} << 30;

// trunc(whole + fraction / 2^kProduct), fraction in any sign.
int32_t TruncSum(int64_t whole, int64_t fraction, int64_t add) {
    const int64_t floorPart = fraction >> kProduct;  // arithmetic: floor
    const bool inexact = (fraction & ((int64_t{1} << kProduct) - 1)) != 0;
    int64_t v = whole + floorPart;
    if (v < 0 && inexact) v += 1;  // toward zero
    return ZQClamp32(ZQClamp32(v) + add);
}

}  // namespace

FlatPoints::FlatPoints(CZQMapView* view) : m_view(view), m_terms(view->GetFlatTerms()) {
    const CZQMapView::FlatTerms& t = m_terms;
    const double largest =
        std::max(std::max(std::fabs(t.m00), std::fabs(t.m10)), std::max(std::fabs(t.m01), std::fabs(t.m11)));
    if (!(largest > 0) || !std::isfinite(largest) || !std::isfinite(t.m20) || !std::isfinite(t.m21) ||
        !std::isfinite(t.centerX) || !std::isfinite(t.centerY))
        return;
    int e = 0;
    std::frexp(largest, &e);  // largest in [2^(e − 1), 2^e) pixels per degree
    // Units of 2^-shift degrees: at most 1/4096 pixel; the matrix then in
    // 2^-(kProduct − shift) pixels per unit, the largest term in [2^30, 2^31).
    const int shift = e + 12;
    const int matrixBits = kProduct - shift;
    if (shift < 0 || shift > 60 || matrixBits < 0 || matrixBits > 62) return;
    m_shift = shift;
    m_ox = ZQTruncScaled(t.centerX, shift);
    m_oy = ZQTruncScaled(t.centerY, shift);
    // The centre converted is where the products start from: the product of
    // the converted centre, not of the exact one.
    const double cx = std::ldexp(static_cast<double>(m_ox), -shift), cy = std::ldexp(static_cast<double>(m_oy), -shift);
    m_a00 = ZQTruncScaled(t.m00, matrixBits);
    m_a10 = ZQTruncScaled(t.m10, matrixBits);
    m_a01 = ZQTruncScaled(t.m01, matrixBits);
    m_a11 = ZQTruncScaled(t.m11, matrixBits);
    const double u = (t.m10 * cy + t.m00 * cx) + t.m20;
    const double v = (t.m11 * cy + t.m01 * cx) + t.m21;
    if (!(std::fabs(u) < 1e15) || !(std::fabs(v) < 1e15)) return;
    const double ufloor = std::floor(u), vfloor = std::floor(v);
    m_ux = static_cast<int64_t>(ufloor);
    m_uy = static_cast<int64_t>(vfloor);
    m_fx = ZQTruncScaled(u - ufloor, kProduct);
    m_fy = ZQTruncScaled(v - vfloor, kProduct);
    m_addX = static_cast<int64_t>(t.centerOnScreen.x) - t.viewOffset.x;
    m_addY = static_cast<int64_t>(t.centerOnScreen.y) - t.viewOffset.y;
    m_integer = true;
}

bool FlatPoints::Matches(const CZQMapView::FlatTerms& terms) const {
    return std::memcmp(&terms, &m_terms, sizeof terms) == 0;
}

tagPOINT FlatPoints::Convert(const CZQPointDouble& gp) const {
    if (m_integer) {
        const int64_t dx = ZQTruncScaled(gp.x, m_shift) - m_ox, dy = ZQTruncScaled(gp.y, m_shift) - m_oy;
        if (dx > -kReach && dx < kReach && dy > -kReach && dy < kReach) {
            // Each product below 2^62, the centre's fraction below 2^43: no sum overflows.
            const int64_t fx = m_fx + m_a00 * dx + m_a10 * dy;
            const int64_t fy = m_fy + m_a01 * dx + m_a11 * dy;
            return tagPOINT{TruncSum(m_ux, fx, m_addX), TruncSum(m_uy, fy, m_addY)};
        }
    }
    return m_view->GpToVp(gp);
}

}  // namespace render
}  // namespace ZQ_Common
