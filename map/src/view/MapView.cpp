#include "MapView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ZQSinCos.h"
#include "ZQTrunc.h"

namespace ZQ_Common {

namespace {
// The double nearest to 3.1415926 / 180: the tilt is converted with this,
// not with pi / 180.
constexpr double kDegToRad = 0.017453292222222222;
}  // namespace

CZQMapView::CZQMapView(unsigned int width, unsigned int height)
    : m_center(0.0, 0.0),
      m_scaleX(1.0),
      m_scaleY(1.0),
      m_rotate(0.0),
      m_alwaysNorth(true),
      m_mode(false),
      m_centerOnScreen{static_cast<int32_t>(width >> 1), static_cast<int32_t>(height >> 1)},
      m_viewOffset{0, 0},
      m_offsetFraction(0.0, 0.0),
      m_dirty(true),
      m_width(width),
      m_height(height),
      m_angleOf3D(30.0),
      m_sin3D(0.0),
      m_cos3D(0.0),
      m_viewDistance(400),
      m_enlarged(3),
      m_lengthEnlarged(4) {}

CZQMapView::CZQMapView(const CZQMapView& other) = default;
CZQMapView& CZQMapView::operator=(const CZQMapView& other) = default;
CZQMapView::~CZQMapView() {}

unsigned int CZQMapView::Width() const { return m_width; }
unsigned int CZQMapView::Height() const { return m_height; }
void CZQMapView::SetViewSize(unsigned int width, unsigned int height) {
    m_width = width;
    m_height = height;
}

double CZQMapView::ScaleX() const { return m_scaleX; }
double CZQMapView::ScaleY() const { return m_scaleY; }
void CZQMapView::ScaleX(double scale) {
    m_scaleX = scale;
    m_dirty = true;
}
void CZQMapView::ScaleY(double scale) {
    m_scaleY = scale;
    m_dirty = true;
}
void CZQMapView::SetScaleXY(double sx, double sy) {
    m_scaleX = sx;
    m_scaleY = sy;
}

double CZQMapView::Rotate() const { return m_rotate; }
void CZQMapView::Rotate(double radians) { m_rotate = radians; }
bool CZQMapView::AlwaysNorth() const { return m_alwaysNorth; }
void CZQMapView::AlwaysNorth(bool on) {
    m_alwaysNorth = on;
    m_dirty = true;
}

CZQPointDouble CZQMapView::Center() const { return m_center; }
void CZQMapView::Center(const CZQPointDouble& center) { m_center = center; }
void CZQMapView::SetCenter(CZQPointDouble center) { m_center = center; }

tagPOINT CZQMapView::CenterOnScreen() const { return m_centerOnScreen; }
void CZQMapView::CenterOnScreen(const tagPOINT& p) {
    m_centerOnScreen = p;
    m_dirty = true;
    m_viewOffset = Gp2Vp(m_center);
}

bool CZQMapView::GetMode() const { return m_mode; }
void CZQMapView::SetMode(bool on) { m_mode = on; }
bool CZQMapView::IsDiffrentMode() const { return m_mode || m_dirty; }

CZQMatrix3D CZQMapView::GetMatrixGpToVp(const CZQPointDouble&) {
    const double theta = m_alwaysNorth ? 0.0 : m_rotate;
    return CZQMatrix3D::Scale(1.0 / m_scaleX, -1.0 / m_scaleY) * CZQMatrix3D::Rotation(theta);
}

CZQMatrix3D CZQMapView::GetMatrixVpToGp(const CZQPointDouble&) {
    const double theta = m_alwaysNorth ? 0.0 : m_rotate;
    return CZQMatrix3D::Rotation(-theta) * CZQMatrix3D::Scale(m_scaleX, -m_scaleY);
}

void CZQMapView::UpdateMatrix(int dx, int dy) {
    m_matrixGpToVp = GetMatrixGpToVp(m_center);
    m_matrixVpToGp = GetMatrixVpToGp(m_center);
    m_unturned = m_matrixGpToVp(1, 0) == 0.0 && m_matrixGpToVp(0, 1) == 0.0;
    const double a = m_angleOf3D * kDegToRad;
    // Not std::sin/std::cos: their last bit differs between targets.
    ZQSinCos(a, m_sin3D, m_cos3D);
    if (dx != 0 || dy != 0) {
        m_viewOffset.x = ZQClamp32(static_cast<int64_t>(m_viewOffset.x) - dx);
        m_viewOffset.y = ZQClamp32(static_cast<int64_t>(m_viewOffset.y) - dy);
        return;
    }
    m_viewOffset = Gp2Vp(m_center);
    const CZQMatrix3D& m = m_matrixGpToVp;
    const double u = (m(1, 0) * m_center.y + m(0, 0) * m_center.x) + m(2, 0);
    const double v = (m(1, 1) * m_center.y + m(0, 1) * m_center.x) + m(2, 1);
    // Finite only: a view without a usable matrix keeps no fraction.
    m_offsetFraction = CZQPointDouble(u - u == 0.0 ? u - static_cast<double>(m_viewOffset.x) : 0.0,
                                      v - v == 0.0 ? v - static_cast<double>(m_viewOffset.y) : 0.0);
    m_dirty = false;
}

#if defined(__arm__) && defined(__SOFTFP__)
namespace {

// Whether v is finite, from its exponent bits (no floating-point compare).
bool Finite(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return ((bits >> 52) & 0x7FF) != 0x7FF;
}

}  // namespace
#endif

tagPOINT CZQMapView::Gp2Vp(CZQPointDouble gp) {
    const CZQMatrix3D& m = m_matrixGpToVp;
#if defined(__arm__) && defined(__SOFTFP__)
    // Unturned, a product with a 0 term is ±0, which leaves the sum as it is
    // (or a ±0 sum, which truncates to 0 all the same), unless the other
    // coordinate is not finite: that point takes the full form. Only where
    // every double operation is a library call: elsewhere the tests cost
    // more than the two products and sums they spare.
    if (m_unturned && Finite(gp.x) && Finite(gp.y))
        return tagPOINT{ZQTrunc(m(0, 0) * gp.x + m(2, 0)), ZQTrunc(m(1, 1) * gp.y + m(2, 1))};
#endif
    const double u = (m(1, 0) * gp.y + m(0, 0) * gp.x) + m(2, 0);
    const double v = (m(1, 1) * gp.y + m(0, 1) * gp.x) + m(2, 1);
    return tagPOINT{ZQTrunc(u), ZQTrunc(v)};
}

tagPOINT CZQMapView::GpToVp(CZQPointDouble gp) {
    const tagPOINT p = Gp2Vp(gp);
    // In 64 bits and saturated: the int32 form overflows for far-off points.
    return tagPOINT{ZQClamp32(static_cast<int64_t>(p.x) - m_viewOffset.x + m_centerOnScreen.x),
                    ZQClamp32(static_cast<int64_t>(p.y) - m_viewOffset.y + m_centerOnScreen.y)};
}

CZQPointDouble CZQMapView::OffsetFraction() const { return m_offsetFraction; }

void CZQMapView::SetSubPixel(bool on) { m_subPixel = on; }
bool CZQMapView::SubPixel() const { return m_subPixel; }
CZQPointDouble CZQMapView::SettleFraction() const { return m_subPixel ? m_offsetFraction : CZQPointDouble(0.5, 0.5); }

double CZQMapView::KeptFraction(double fraction, double side) {
    const double m = 1.0 / 1024;
    double f = fraction == fraction ? std::fabs(fraction) : 0.5;
    f = std::min(1.0 - m, std::max(m, f));
    return side >= 0.0 ? f : -f;
}

tagPOINT CZQMapView::GpToVpFixed(CZQPointDouble gp) {
    const CZQMatrix3D& m = m_matrixGpToVp;
    // The offset comes off in doubles before the scaling: the absolute
    // pixel times 64 leaves the int32 range from zoom 16 on.
    const double u =
        (((m(1, 0) * gp.y + m(0, 0) * gp.x) + m(2, 0)) - static_cast<double>(m_viewOffset.x)) - m_offsetFraction.x;
    const double v =
        (((m(1, 1) * gp.y + m(0, 1) * gp.x) + m(2, 1)) - static_cast<double>(m_viewOffset.y)) - m_offsetFraction.y;
    return tagPOINT{ZQClamp32(static_cast<int64_t>(ZQTrunc(u * 64.0)) + static_cast<int64_t>(m_centerOnScreen.x) * 64),
                    ZQClamp32(static_cast<int64_t>(ZQTrunc(v * 64.0)) + static_cast<int64_t>(m_centerOnScreen.y) * 64)};
}

CZQPointDouble CZQMapView::Vp2Gp(CZQPointDouble vp) {
    const CZQMatrix3D& n = m_matrixVpToGp;
    return CZQPointDouble((n(1, 0) * vp.y + n(0, 0) * vp.x) + n(2, 0), (n(1, 1) * vp.y + n(0, 1) * vp.x) + n(2, 1));
}

CZQPointDouble CZQMapView::VpToGp(CZQPointDouble vp) {
    const CZQMatrix3D& n = m_matrixVpToGp;
    const double s = (static_cast<double>(m_viewOffset.x) + vp.x) - static_cast<double>(m_centerOnScreen.x);
    const double t = static_cast<double>(static_cast<int64_t>(m_viewOffset.y) - m_centerOnScreen.y) + vp.y;
    return CZQPointDouble((n(1, 0) * t + n(0, 0) * s) + n(2, 0), (n(1, 1) * t + n(0, 1) * s) + n(2, 1));
}

double CZQMapView::AngleOf3D() const { return m_angleOf3D; }
void CZQMapView::AngleOf3D(double degrees) { m_angleOf3D = degrees; }
void CZQMapView::LookUp() {
    if (m_angleOf3D > 28.0) m_angleOf3D -= 1.0;
}
void CZQMapView::OverLook() {
    if (m_angleOf3D < 32.0) m_angleOf3D += 1.0;
}
void CZQMapView::Enlarged(int factor) { m_enlarged = factor; }
void CZQMapView::LengthEnlarged(int factor) { m_lengthEnlarged = factor; }

CZQPointDouble CZQMapView::View2DTo3D(CZQPointDouble p) {
    const double e = static_cast<double>(m_enlarged);
    const double d = static_cast<double>(m_viewDistance);
    const double w2 = static_cast<double>(m_width >> 1);
    const double h2 = static_cast<double>(m_height >> 1);
    const double hd = static_cast<double>(m_height);
    const double x = (p.x - w2) * e;
    const double t = (hd - p.y) * e;
    const double a = m_sin3D * t - h2;
    const double z = m_cos3D * t + d;
    const double f = 1.0 / z;
    return CZQPointDouble((d * f) * x + w2, h2 - (d * a) * f);
}

tagPOINT CZQMapView::View2DTo3D(const tagPOINT& p) {
    const CZQPointDouble r = View2DTo3D(CZQPointDouble(static_cast<double>(p.x), static_cast<double>(p.y)));
    return tagPOINT{ZQTrunc(r.x), ZQTrunc(r.y)};
}

double CZQMapView::Lenth2Dto3D(double length, CZQPointDouble point) {
    const double e = static_cast<double>(m_enlarged);
    const double d = static_cast<double>(m_viewDistance);
    const double hd = static_cast<double>(m_height);
    const double le = static_cast<double>(m_lengthEnlarged);
    const double numerator = le * m_cos3D + 1.0;
    const double denominator = ((hd - point.y) * e) * m_cos3D + d;
    return std::fabs(((numerator / denominator) * d) * length);
}

CZQMapView::PerspectiveTerms CZQMapView::GetPerspectiveTerms() const {
    return PerspectiveTerms{m_sin3D, m_cos3D, m_viewDistance, m_enlarged, m_lengthEnlarged, m_width, m_height};
}

CZQMapView::FlatTerms CZQMapView::GetFlatTerms() const {
    FlatTerms t;
    std::memset(&t, 0, sizeof t);
    const CZQMatrix3D& m = m_matrixGpToVp;
    t.m00 = m(0, 0);
    t.m10 = m(1, 0);
    t.m20 = m(2, 0);
    t.m01 = m(0, 1);
    t.m11 = m(1, 1);
    t.m21 = m(2, 1);
    t.centerX = m_center.x;
    t.centerY = m_center.y;
    t.viewOffset = m_viewOffset;
    t.centerOnScreen = m_centerOnScreen;
    return t;
}

bool CZQMapView::View3DTo2D(CZQPointDouble p, CZQPointDouble& flat) {
    const double e = static_cast<double>(m_enlarged);
    const double d = static_cast<double>(m_viewDistance);
    const double w2 = static_cast<double>(m_width >> 1);
    const double h2 = static_cast<double>(m_height >> 1);
    const double hd = static_cast<double>(m_height);
    // View2DTo3D's row is y = H2 − D·(s·T − H2) / (c·T + D); solved for the
    // magnified distance T above the lower edge with k = H2 − y:
    // T = D·(H2 + k) / (D·s − k·c). The denominator falls to 0 at the
    // horizon, and the depth c·T + D turns negative above it.
    const double k = h2 - p.y;
    const double t = (d * (h2 + k)) / (d * m_sin3D - k * m_cos3D);
    const double z = m_cos3D * t + d;
    // Written so that NaN fails the test as well.
    if (!(z > 0.0) || !std::isfinite(z)) return false;
    const double x = ((p.x - w2) * z) / d;
    const CZQPointDouble r(x / e + w2, hd - t / e);
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) return false;
    flat = r;
    return true;
}

double CZQMapView::Horizon3D() {
    const double d = static_cast<double>(m_viewDistance);
    const double h2 = static_cast<double>(m_height >> 1);
    return h2 - (d * m_sin3D) / m_cos3D;
}

bool CZQMapView::GetViewFootprint3D(CZQPointDouble corners[4], int topRow) {
    const double horizon = Horizon3D();
    if (std::isnan(horizon)) return false;
    // One whole row below the horizon at least: the rows just under it
    // reach out to any distance.
    const double top = std::max(static_cast<double>(topRow), std::ceil(horizon) + 1.0);
    const double bottom = static_cast<double>(2 * (m_height >> 1));
    const double right = static_cast<double>(m_width);
    if (!(top < bottom)) return false;
    const CZQPointDouble screen[4] = {CZQPointDouble(0.0, top), CZQPointDouble(0.0, bottom),
                                      CZQPointDouble(right, bottom), CZQPointDouble(right, top)};
    CZQPointDouble ground[4];
    for (int i = 0; i < 4; ++i) {
        CZQPointDouble flat;
        if (!View3DTo2D(screen[i], flat)) return false;
        ground[i] = VpToGp(flat);
        if (!std::isfinite(ground[i].x) || !std::isfinite(ground[i].y)) return false;
    }
    for (int i = 0; i < 4; ++i) corners[i] = ground[i];
    return true;
}

CZQRectDouble CZQMapView::GetViewRect() {
    CZQRectDouble r(0.0, 0.0, 0.0, 0.0);
    // An empty axis covers nothing: its last pixel is taken as its first,
    // not as 4294967295 from the unsigned wrap.
    const double lastX = m_width == 0 ? 0.0 : static_cast<double>(m_width - 1);
    const double lastY = m_height == 0 ? 0.0 : static_cast<double>(m_height - 1);
    const CZQPointDouble corners[4] = {CZQPointDouble(0.0, 0.0), CZQPointDouble(0.0, lastY),
                                       CZQPointDouble(lastX, lastY), CZQPointDouble(lastX, 0.0)};
    CZQPointDouble c = VpToGp(corners[0]);
    r.minX = r.maxX = c.x;
    r.minY = r.maxY = c.y;
    for (int i = 1; i < 4; ++i) {
        c = VpToGp(corners[i]);
        if (r.maxX < c.x) r.maxX = c.x;
        if (r.minX > c.x) r.minX = c.x;
        if (r.maxY < c.y) r.maxY = c.y;
        if (r.minY > c.y) r.minY = c.y;
    }
    auto limit = [](double& v) {
        if (v > 180.0) v = 180.0;
        if (v < 0.0) v = 0.0;
    };
    limit(r.minX);
    limit(r.minY);
    limit(r.maxX);
    limit(r.maxY);
    return r;
}

}  // namespace ZQ_Common
