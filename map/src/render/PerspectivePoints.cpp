#include "PerspectivePoints.h"

#include <cstring>

#include "RenderCommon.h"
#include "ZQTrunc.h"

namespace ZQ_Common {
namespace render {

namespace {

const int kFraction = 24;
const double kOne = 16777216.0;  // 2^24
// The bounds that keep every product below 2^63: a magnified offset or
// depth below 2^20 pixels, a view distance below 2^12, a line width and
// the view's sides below 2^16.
const int64_t kReach = int64_t{1} << 20;
const int64_t kMaxDistance = int64_t{1} << 12;
const unsigned int kMaxWidth = 1u << 16;
const unsigned int kMaxSide = 1u << 16;  // of the view, in pixels

// round(v · 2^24), half up, as trunc(v · 2^24 + 0.5) gives it for the
// sine and cosine of a tilt (v in [0, 1], where that sum is exact): from the
// bits, without a library call on a processor without a floating-point
// unit. Others through the double formula.
int64_t ToFraction(double v) {
    if (v >= 0 && v <= 1) return (ZQTruncScaled(v, kFraction + 1) + 1) >> 1;
    return ZQTrunc(v * kOne + 0.5);
}

}  // namespace

PerspectivePoints::PerspectivePoints(CZQMapView* view, int32_t offsetX, int32_t offsetY)
    : m_view(view), m_terms(view->GetPerspectiveTerms()), m_offsetX(offsetX), m_offsetY(offsetY) {
    const CZQMapView::PerspectiveTerms& t = m_terms;
    m_d = t.viewDistance;
    m_e = t.enlarged;
    m_w2 = t.width >> 1;
    m_h2 = t.height >> 1;
    m_hd = t.height;
    // The terms tested as integers once in fixed point (NaN becomes 0).
    m_sin = ToFraction(t.sin3D);
    m_cos = ToFraction(t.cos3D);
    const int64_t one = int64_t{1} << kFraction;
    m_integer = m_sin >= -one && m_sin <= one && m_cos > 0 && m_cos <= one && m_d > 0 && m_d < kMaxDistance &&
                m_e >= 1 && m_e <= 16 && t.lengthEnlarged >= 0 && t.lengthEnlarged <= 16 && t.width < kMaxSide &&
                t.height < kMaxSide;
    m_widthFactor = t.lengthEnlarged * m_cos + one;
}

bool PerspectivePoints::Matches(const CZQMapView::PerspectiveTerms& t, int32_t offsetX, int32_t offsetY) const {
    const auto same = [](double a, double b) {
        uint64_t x, y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x == y;
    };
    return offsetX == m_offsetX && offsetY == m_offsetY && same(t.sin3D, m_terms.sin3D) &&
           same(t.cos3D, m_terms.cos3D) && t.viewDistance == m_terms.viewDistance && t.enlarged == m_terms.enlarged &&
           t.lengthEnlarged == m_terms.lengthEnlarged && t.width == m_terms.width && t.height == m_terms.height;
}

void PerspectivePoints::Project(const tagPOINT& p, unsigned int width, bool bound, tagPOINT& device,
                                unsigned int& drawn) const {
    const int64_t x = (p.x - m_w2) * m_e;
    const int64_t t = (m_hd - p.y) * m_e;
    if (!m_integer || x <= -kReach || x >= kReach || t < 0 || t >= kReach || width >= kMaxWidth) {
        ProjectInDoubles(p, width, bound, device, drawn);
        return;
    }
    // View2DTo3D: X = d·x / z + w2 and Y = h2 − d·(sin·t − h2) / z with the
    // depth z = cos·t + d, here all in 24 fractional bits but x.
    const int64_t z = m_cos * t + (m_d << kFraction);
    const int64_t a = m_sin * t - (m_h2 << kFraction);
    const int64_t px = (m_d * x * (int64_t{1} << kFraction) + m_w2 * z) / z;
    const int64_t py = (m_h2 * z - m_d * a) / z;
    device = Offset(tagPOINT{static_cast<int32_t>(px), static_cast<int32_t>(py)}, m_offsetX, m_offsetY);
    // Lenth2Dto3D: (lengthEnlarged · cos + 1) · d · width / z.
    const int64_t w = m_widthFactor * m_d * static_cast<int64_t>(width) / z + (bound ? 2 : 0);
    drawn = static_cast<unsigned int>(w);
}

void PerspectivePoints::ProjectInDoubles(const tagPOINT& p, unsigned int width, bool bound, tagPOINT& device,
                                         unsigned int& drawn) const {
    device = Offset(m_view->View2DTo3D(p), m_offsetX, m_offsetY);
    const double length = m_view->Lenth2Dto3D(static_cast<double>(width),
                                              CZQPointDouble(static_cast<double>(p.x), static_cast<double>(p.y)));
    const int32_t w = ZQTrunc(bound ? length + 2.0 : length);
    drawn = w < 0 ? 0u : static_cast<unsigned int>(w);
}

}  // namespace render
}  // namespace ZQ_Common
