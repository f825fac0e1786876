#include "ViewWindow.h"

#include <algorithm>
#include <cmath>

#include "ZQ_Common/Tiles/FrameZoom.h"
#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRect;
using ZQ_Common::CZQRectDouble;

namespace {

CZQRectDouble BoundsOf(ZQ_Common::CZQMapView* view, const double (*corners)[2], int n) {
    CZQRectDouble r;
    for (int k = 0; k < n; ++k) {
        const CZQPointDouble g = view->VpToGp(CZQPointDouble(corners[k][0], corners[k][1]));
        if (k == 0) {
            r = CZQRectDouble(g.x, g.y, g.x, g.y);
            continue;
        }
        r.minX = std::min(r.minX, g.x);
        r.minY = std::min(r.minY, g.y);
        r.maxX = std::max(r.maxX, g.x);
        r.maxY = std::max(r.maxY, g.y);
    }
    return r;
}

}  // namespace

void ViewWindow::Update(ZQ_Common::CZQMapRender* render) {
    m_view = render->MapView();
    m_mode3D = render->Mode3D();
    m_zoom = FrameZoom::Of(m_view, m_mode3D);
    m_rotation = m_view->AlwaysNorth() ? 0.0 : m_view->Rotate();
    const tagPOINT move = render->MoveDirection();
    m_scrolled = !m_mode3D && (move.x != 0 || move.y != 0);
    m_copy = CZQRect(0, 0, -1, -1);
    if (m_scrolled) {
        // The same rectangle the map object copies the previous frame into.
        const int w = static_cast<int>(m_view->Width()), h = static_cast<int>(m_view->Height());
        const int sx = move.x > 0 ? 10 : move.x < 0 ? -10 : 0;
        const int sy = move.y > 0 ? 10 : move.y < 0 ? -10 : 0;
        CZQRect d(0, 0, w - 1, h - 1);
        CZQRect surface = d;
        d.Move(static_cast<long>(move.x) + sx, static_cast<long>(move.y) + sy);
        if (!CZQRect::Intersect(&m_copy, &d, &surface)) m_copy = CZQRect(0, 0, -1, -1);
    }
    const double w = m_view->Width(), h = m_view->Height();
    // In perspective the upper third of the flat screen is already distant.
    const double top = m_mode3D ? std::floor(h / 3) : 0.0;
    const double screen[4][2] = {{0, top}, {0, h - 1}, {w - 1, h - 1}, {w - 1, top}};
    m_near = BoundsOf(m_view, screen, 4);
    if (m_mode3D)
        UpdatePerspective();
    else
        UpdateFlat();
    m_viewBox = WorldBox::Of(m_geo);
    UpdateStrips();
}

void ViewWindow::UpdateStrips() {
    m_strips = 0;
    if (!m_scrolled || m_copy.IsEmpty()) return;
    const double w = m_view->Width(), h = m_view->Height();
    // The surface less the copy: a column strip and a row strip, each
    // grown by two pixels (a converted point lies within a pixel of its
    // truncated one, and one more for the inverse's rounding).
    int n = 0;
    const auto add = [&](double x0, double y0, double x1, double y1) {
        const double corners[4][2] = {{x0 - 2, y0 - 2}, {x0 - 2, y1 + 2}, {x1 + 2, y1 + 2}, {x1 + 2, y0 - 2}};
        m_stripGeo[n] = BoundsOf(m_view, corners, 4);
        m_stripBox[n] = WorldBox::Of(m_stripGeo[n]);
        ++n;
    };
    if (m_copy.left > 0)
        add(0, 0, m_copy.left - 1.0, h - 1);
    else if (m_copy.right < w - 1)
        add(m_copy.right + 1.0, 0, w - 1, h - 1);
    if (m_copy.top > 0)
        add(0, 0, w - 1, m_copy.top - 1.0);
    else if (m_copy.bottom < h - 1)
        add(0, m_copy.bottom + 1.0, w - 1, h - 1);
    m_strips = n;
    // A pixel is ScaleX by ScaleY degrees; turned, its reach on an axis
    // grows up to the square root of two of the larger.
    m_degreesPerPixel = 1.5 * std::max(std::fabs(m_view->ScaleX()), std::fabs(m_view->ScaleY()));
    m_unitsPerPixel = static_cast<int64_t>(ZQ_Common::ZQTrunc(m_degreesPerPixel * WorldBox::kUnitsPerDegree)) + 1;
    // A scale the integers cannot hold culls nothing by strips.
    if (!(m_degreesPerPixel < 1.0)) m_strips = 0;
}

FrameCull ViewWindow::Cull(int margin) const {
    FrameCull cull(m_viewBox);
    const int64_t grow = m_unitsPerPixel * std::max(margin, 0);
    for (int k = 0; k < m_strips; ++k) cull.AddStrip(m_stripBox[k].Grown(grow, grow));
    return cull;
}

int ViewWindow::StripRects(int margin, CZQRectDouble* out) const {
    const double grow = m_degreesPerPixel * std::max(margin, 0);
    for (int k = 0; k < m_strips; ++k)
        out[k] = CZQRectDouble(m_stripGeo[k].minX - grow, m_stripGeo[k].minY - grow, m_stripGeo[k].maxX + grow,
                               m_stripGeo[k].maxY + grow);
    return m_strips;
}

void ViewWindow::UpdateFlat() {
    const double w = m_view->Width(), h = m_view->Height();
    const double m = kMargin;
    const double corners[4][2] = {{-m, -m}, {-m, h - 1 + m}, {w - 1 + m, h - 1 + m}, {w - 1 + m, -m}};
    m_geo = BoundsOf(m_view, corners, 4);
    m_flatTop = 0;
}

void ViewWindow::UpdatePerspective() {
    const int w = static_cast<int>(m_view->Width()), h = static_cast<int>(m_view->Height());
    const int mid = w / 2;
    // The projected row grows with the flat row above the eye line: search
    // the flat row that lands just above the top of the screen.
    int lo = -16 * std::max(h, 1), hi = h;
    if (m_view->View2DTo3D(tagPOINT{mid, lo}).y >= -kMargin) {
        hi = lo;  // the horizon is on screen: take the far limit
    }
    while (hi - lo > 1) {
        const int y = lo + (hi - lo) / 2;
        if (m_view->View2DTo3D(tagPOINT{mid, y}).y < -kMargin)
            lo = y;
        else
            hi = y;
    }
    m_flatTop = hi;
    // Rows shrink toward the horizon; the widest flat span is at the top.
    const int probe = 1000;
    const int spread =
        m_view->View2DTo3D(tagPOINT{mid + probe, m_flatTop}).x - m_view->View2DTo3D(tagPOINT{mid, m_flatTop}).x;
    const double factor = std::max(0.05, spread / static_cast<double>(probe));
    const double half = (mid + kMargin) / factor;
    const double bottom = h - 1 + kMargin;
    const double corners[4][2] = {{mid - half, static_cast<double>(m_flatTop)},
                                  {mid - half, bottom},
                                  {mid + half, bottom},
                                  {mid + half, static_cast<double>(m_flatTop)}};
    m_geo = BoundsOf(m_view, corners, 4);
}

CZQRect ViewWindow::PixelBox(const CZQRectDouble& box, int margin) const {
    const CZQPointDouble corners[4] = {CZQPointDouble(box.minX, box.minY), CZQPointDouble(box.minX, box.maxY),
                                       CZQPointDouble(box.maxX, box.minY), CZQPointDouble(box.maxX, box.maxY)};
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int k = 0; k < 4; ++k) {
        const tagPOINT p = m_view->GpToVp(corners[k]);
        if (k == 0) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            continue;
        }
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    CZQRect r(x0, y0, x1, y1);
    r.left = ZQ_Common::ZQClamp32(static_cast<int64_t>(r.left) - margin);
    r.top = ZQ_Common::ZQClamp32(static_cast<int64_t>(r.top) - margin);
    r.right = ZQ_Common::ZQClamp32(static_cast<int64_t>(r.right) + margin);
    r.bottom = ZQ_Common::ZQClamp32(static_cast<int64_t>(r.bottom) + margin);
    return r;
}

bool ViewWindow::Covered(const CZQRect& pixels) const {
    if (!m_scrolled || m_copy.IsEmpty()) return false;
    CZQRect surface(0, 0, static_cast<int32_t>(m_view->Width()) - 1, static_cast<int32_t>(m_view->Height()) - 1);
    CZQRect p = pixels;
    if (!CZQRect::Intersect(&p, &p, &surface)) return true;
    return p.left >= m_copy.left && p.right <= m_copy.right && p.top >= m_copy.top && p.bottom <= m_copy.bottom;
}

bool ViewWindow::PathCovered(const std::vector<CZQPointDouble>& path, int margin) const {
    if (!m_scrolled || m_copy.IsEmpty()) return false;
    if (path.empty()) return true;
    tagPOINT a = m_view->GpToVp(path.front());
    for (size_t i = (path.size() > 1 ? 1 : 0); i < path.size(); ++i) {
        const tagPOINT b = m_view->GpToVp(path[i]);
        const CZQRect box(ZQ_Common::ZQClamp32(static_cast<int64_t>(std::min(a.x, b.x)) - margin),
                          ZQ_Common::ZQClamp32(static_cast<int64_t>(std::min(a.y, b.y)) - margin),
                          ZQ_Common::ZQClamp32(static_cast<int64_t>(std::max(a.x, b.x)) + margin),
                          ZQ_Common::ZQClamp32(static_cast<int64_t>(std::max(a.y, b.y)) + margin));
        if (!Covered(box)) return false;
        a = b;
    }
    return true;
}

void ViewWindow::CentreLag(double& lagX, double& lagY) const {
    lagX = lagY = 0;
    if (!m_view) return;
    // The view's inverse transform is affine: the centre's exact screen
    // point solves it.
    ZQ_Common::CZQMapView& view = *m_view;
    const ZQ_Common::CZQPointDouble o = view.VpToGp(ZQ_Common::CZQPointDouble(0, 0));
    const ZQ_Common::CZQPointDouble ex = view.VpToGp(ZQ_Common::CZQPointDouble(1, 0));
    const ZQ_Common::CZQPointDouble ey = view.VpToGp(ZQ_Common::CZQPointDouble(0, 1));
    const double ax = ex.x - o.x, ay = ex.y - o.y, bx = ey.x - o.x, by = ey.y - o.y;
    const double det = ax * by - ay * bx;
    if (!(std::fabs(det) > 0)) return;
    const ZQ_Common::CZQPointDouble c = view.Center();
    const double dx = c.x - o.x, dy = c.y - o.y;
    const double sx = (dx * by - dy * bx) / det, sy = (ax * dy - ay * dx) / det;
    const tagPOINT anchor = view.CenterOnScreen();
    lagX = sx - anchor.x;
    lagY = sy - anchor.y;
    if (!(std::fabs(lagX) < 2 && std::fabs(lagY) < 2)) lagX = lagY = 0;
}

}  // namespace zqmap
