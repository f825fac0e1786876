#include "MapCamera.h"

#include <cmath>
#include <cstdlib>

#include "MapObject.h"
#include "MapRender.h"
#include "MapView.h"
#include "ZQTrunc.h"

namespace ZQ_Common {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// The perspective renderer's top cut row: above it no label is drawn.
constexpr int kTopCutRow = 80;
// The perspective set-up: the view's magnification (2: a flat pixel spans
// at most two screen pixels, at the bottom edge, so the truncation of flat
// points to whole pixels shows least) and the growth of line widths with
// nearness (1: about as much as the ground, whose scale at the focus is
// kept at the ground scale).
constexpr int kMagnification = 2;
constexpr int kLineGrowth = 1;

bool Finite(const CZQPointDouble& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The linear part of a view matrix applied to a pixel difference.
CZQPointDouble Apply(const CZQMatrix3D& n, double u, double v) {
    return CZQPointDouble(n(1, 0) * v + n(0, 0) * u, n(1, 1) * v + n(0, 1) * u);
}

CZQPointDouble Plus(const CZQPointDouble& a, const CZQPointDouble& b) { return CZQPointDouble(a.x + b.x, a.y + b.y); }

int RoundToInt(double v) { return ZQTrunc(std::round(v)); }

}  // namespace

CZQMapCamera::CZQMapCamera(CZQMapObject& map)
    : m_map(&map), m_magnification(1.0), m_lift(0), m_panX(0), m_panY(0), m_full(true), m_settle(false) {
    CZQMapView* view = View();
    m_center = view->Center();
    m_groundX = view->ScaleX();
    m_groundY = view->ScaleY();
    m_focus = CZQPointDouble(static_cast<double>(view->Width() >> 1), static_cast<double>(view->Height() >> 1));
    m_heading = view->AlwaysNorth() || !std::isfinite(view->Rotate()) ? 0.0 : -view->Rotate() / kDegToRad;
    const double tilt = view->AngleOf3D();
    m_tilt = std::isnan(tilt) ? 30.0 : std::fmin(kMaxTilt, std::fmax(kMinTilt, tilt));
    m_perspective = view->GetMode();
    if (m_perspective && m_tilt >= kMaxTilt) m_map->Render3D(false);
    PlaceAnchor();
    Rebuild();
}

CZQMapCamera::CZQMapCamera(const CZQMapCamera& other) = default;
CZQMapCamera& CZQMapCamera::operator=(const CZQMapCamera& other) = default;
CZQMapCamera::~CZQMapCamera() {}

CZQMapObject& CZQMapCamera::Map() const { return *m_map; }

CZQMapView* CZQMapCamera::View() const { return m_map->MapView(); }

CZQPointDouble CZQMapCamera::Anchor() const {
    const tagPOINT a = View()->CenterOnScreen();
    return CZQPointDouble(static_cast<double>(a.x), static_cast<double>(a.y));
}

CZQMatrix3D CZQMapCamera::ToGeo() const {
    CZQMapView* view = View();
    const double theta = view->AlwaysNorth() ? 0.0 : view->Rotate();
    return CZQMatrix3D::Rotation(-theta) * CZQMatrix3D::Scale(view->ScaleX(), -view->ScaleY());
}

CZQPointDouble CZQMapCamera::Picture(const CZQPointDouble& screen) const {
    return CZQPointDouble(screen.x, screen.y - static_cast<double>(m_lift));
}

bool CZQMapCamera::Flat(const CZQPointDouble& screen, CZQPointDouble& flat) const {
    if (!Finite(screen)) return false;
    if (!View()->GetMode()) {
        flat = screen;
        return true;
    }
    return View()->View3DTo2D(Picture(screen), flat);
}

CZQPointDouble CZQMapCamera::Center() const { return m_center; }

void CZQMapCamera::Center(const CZQPointDouble& gp) {
    if (!Finite(gp)) return;
    m_center = gp;
    Rebuild();
}

double CZQMapCamera::ScaleX() const { return m_groundX; }
double CZQMapCamera::ScaleY() const { return m_groundY; }

bool CZQMapCamera::Scale(double sx, double sy) { return ChangeAbout(FocusFlat(), sx, sy, m_heading); }

CZQPointDouble CZQMapCamera::Focus() const { return m_focus; }

void CZQMapCamera::Focus(const CZQPointDouble& screen) {
    if (!Finite(screen)) return;
    m_focus = screen;
    PlaceAnchor();
    Rebuild();
}

void CZQMapCamera::Pan(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    if (View()->GetMode()) {
        Drag(m_focus, CZQPointDouble(m_focus.x + dx, m_focus.y + dy));
        return;
    }
    // What was shown at the focus minus the scroll comes to the focus.
    m_center = Plus(m_center, Apply(ToGeo(), -static_cast<double>(dx), -static_cast<double>(dy)));
    m_panX += dx;
    m_panY += dy;
}

bool CZQMapCamera::Drag(const CZQPointDouble& from, const CZQPointDouble& to) {
    if (!Finite(from) || !Finite(to)) return false;
    if (!View()->GetMode()) {
        Pan(RoundToInt(to.x - from.x), RoundToInt(to.y - from.y));
        return true;
    }
    CZQPointDouble a, b;
    if (!Flat(from, a) || !Flat(to, b)) return false;
    const CZQPointDouble move = Apply(ToGeo(), a.x - b.x, a.y - b.y);
    const CZQPointDouble center = Plus(m_center, move);
    if (!Finite(center)) return false;
    m_center = center;
    Rebuild();
    return true;
}

bool CZQMapCamera::Zoom(double factor, const CZQPointDouble& about) {
    if (!(factor > 0.0) || !std::isfinite(factor)) return false;
    CZQPointDouble flat;
    if (!Flat(about, flat)) return false;
    return ChangeAbout(flat, m_groundX / factor, m_groundY / factor, m_heading);
}

double CZQMapCamera::Heading() const { return m_heading; }

bool CZQMapCamera::Heading(double degrees) { return ChangeAbout(FocusFlat(), ScaleX(), ScaleY(), degrees); }

bool CZQMapCamera::Heading(double degrees, const CZQPointDouble& about) {
    CZQPointDouble flat;
    if (!Flat(about, flat)) return false;
    return ChangeAbout(flat, ScaleX(), ScaleY(), degrees);
}

bool CZQMapCamera::ChangeAbout(const CZQPointDouble& flat, double sx, double sy, double heading) {
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0.0 || sy == 0.0 || !std::isfinite(heading)) return false;
    const CZQPointDouble a = FocusFlat();
    const double u = flat.x - a.x, v = flat.y - a.y;
    // The ground under `flat` before, and where the centre must go for the
    // new matrix to show it there again.
    const CZQPointDouble ground = Plus(m_center, Apply(ToGeo(), u, v));
    CZQMapView* view = View();
    const double oldSx = view->ScaleX(), oldSy = view->ScaleY(), oldRotate = view->Rotate();
    const bool oldNorth = view->AlwaysNorth();
    view->SetScaleXY(sx * m_magnification, sy * m_magnification);
    view->AlwaysNorth(heading == 0.0);
    view->Rotate(heading == 0.0 ? 0.0 : -heading * kDegToRad);
    const CZQPointDouble center = Plus(ground, Apply(ToGeo(), -u, -v));
    if (!Finite(center)) {
        view->SetScaleXY(oldSx, oldSy);
        view->AlwaysNorth(oldNorth);
        view->Rotate(oldRotate);
        return false;
    }
    m_heading = heading;
    m_center = center;
    m_groundX = sx;
    m_groundY = sy;
    Rebuild();
    return true;
}

double CZQMapCamera::Tilt() const { return m_tilt; }

bool CZQMapCamera::Tilt(double degrees) {
    if (std::isnan(degrees)) return false;
    m_tilt = std::fmin(kMaxTilt, std::fmax(kMinTilt, degrees));
    if (!m_perspective) {
        View()->AngleOf3D(m_tilt);
        return true;
    }
    const bool tilted = m_tilt < kMaxTilt;
    if (tilted != View()->GetMode()) {
        Switch(tilted);
        return true;
    }
    if (tilted) {
        // The ground under the focus stays there: the centre is kept, the
        // anchor and the flat scale follow the new projection.
        PlaceAnchor();
        Rebuild();
    }
    return true;
}

bool CZQMapCamera::Perspective() const { return m_perspective; }

bool CZQMapCamera::Tilted() const { return View()->GetMode(); }

int CZQMapCamera::Lift() const { return m_lift; }

void CZQMapCamera::Perspective(bool on) {
    if (on == m_perspective) return;
    m_perspective = on;
    const bool tilted = on && m_tilt < kMaxTilt;
    if (tilted != View()->GetMode()) Switch(tilted);
}

void CZQMapCamera::Switch(bool tilted) {
    // Leaving top-down, take the centre whose rebuild gives the picture's
    // own integer offset: coming back then shows exactly the picture left,
    // not one a pixel off (the exact centre truncates to either side).
    if (tilted) {
        const CZQPointDouble f = FocusFlat(), a = Anchor();
        m_center = Plus(SameTransformCenter(), Apply(ToGeo(), f.x - a.x, f.y - a.y));
    } else {
        m_map->MapRender()->SetOffset(0, 0);
    }
    m_map->Render3D(tilted);
    PlaceAnchor();
    Rebuild();
}

void CZQMapCamera::PlaceAnchor() {
    CZQMapView* view = View();
    tagPOINT anchor{RoundToInt(m_focus.x), RoundToInt(m_focus.y)};
    m_magnification = 1.0;
    m_lift = 0;
    view->AngleOf3D(m_tilt);
    if (view->GetMode()) {
        view->Enlarged(kMagnification);
        view->LengthEnlarged(kLineGrowth);
        // The projection reads the tilt's sine and cosine from the last
        // rebuild: rebuild first, then measure the projection.
        view->SetCenter(m_center);
        m_map->Update(0, 0);
        // The renderer cuts the flat picture at the surface's last row:
        // where that row is projected (as the renderer projects it), and
        // how far the picture must come down for it to lie kGroundBelow
        // rows under the screen's last row.
        const int last = static_cast<int>(view->Height()) - 1;
        const int cut = view->View2DTo3D(tagPOINT{static_cast<int32_t>(view->Width() >> 1), last}).y;
        const long long lift = static_cast<long long>(last) + 1 + kGroundBelow - cut;
        m_lift = lift > 0 && lift <= last + 1 ? static_cast<int>(lift) : 0;
        m_map->MapRender()->SetOffset(0, m_lift);
        // Screen pixels per flat pixel along the row of the focus: the flat
        // scale is the ground scale times that, so that the ground at the
        // focus keeps its scale at every tilt.
        CZQPointDouble flat, next;
        const CZQPointDouble f = Picture(m_focus);
        if (view->View3DTo2D(f, flat) && view->View3DTo2D(CZQPointDouble(f.x + 1.0, f.y), next) &&
            next.x - flat.x > 0.0) {
            m_magnification = 1.0 / (next.x - flat.x);
            anchor = tagPOINT{RoundToInt(flat.x), RoundToInt(flat.y)};
        } else {
            m_magnification = kMagnification;
        }
    }
    view->SetScaleXY(m_groundX * m_magnification, m_groundY * m_magnification);
    view->CenterOnScreen(anchor);
}

CZQPointDouble CZQMapCamera::FocusFlat() const {
    CZQPointDouble flat;
    if (Flat(m_focus, flat)) return flat;
    return Anchor();
}

CZQPointDouble CZQMapCamera::ViewCenter() const {
    const CZQPointDouble f = FocusFlat(), a = Anchor();
    return Plus(m_center, Apply(ToGeo(), a.x - f.x, a.y - f.y));
}

void CZQMapCamera::Rebuild() {
    View()->SetCenter(ViewCenter());
    m_map->Update(0, 0);
    m_panX = m_panY = 0;
    m_full = true;
}

CZQPointDouble CZQMapCamera::SameTransformCenter() const {
    // VpToGp(anchor − scroll) is the geographic image of the integer offset
    // O the view will hold after the scroll. A full rebuild sets the offset
    // to trunc(M · centre); a centre half a pixel from O toward O's side of
    // 0 truncates back to O exactly (toward zero, so the side matters).
    CZQMapView* view = View();
    const CZQPointDouble a = Anchor();
    const double sx = static_cast<double>(m_panX), sy = static_cast<double>(m_panY);
    const CZQPointDouble base = view->VpToGp(CZQPointDouble(a.x - sx, a.y - sy));
    const double theta = view->AlwaysNorth() ? 0.0 : view->Rotate();
    const CZQMatrix3D m =
        CZQMatrix3D::Scale(1.0 / view->ScaleX(), -1.0 / view->ScaleY()) * CZQMatrix3D::Rotation(theta);
    const double ox = std::round((m(1, 0) * base.y + m(0, 0) * base.x) + m(2, 0));
    const double oy = std::round((m(1, 1) * base.y + m(0, 1) * base.x) + m(2, 1));
    // With sub-pixel placement at the view's own fraction, which it places
    // everything by: the rebuild keeps it, and a settled frame meets the
    // scrolled ones to the 1/64 pixel. Off, half a pixel.
    const CZQPointDouble fraction = view->SettleFraction();
    const double hx = CZQMapView::KeptFraction(fraction.x, ox), hy = CZQMapView::KeptFraction(fraction.y, oy);
    return view->VpToGp(CZQPointDouble(a.x - sx + hx, a.y - sy + hy));
}

bool CZQMapCamera::AboveTopCut(const CZQPointDouble& picture) const {
    // A picture that ends above the top cut row (a low screen) shows its
    // ground from the top.
    const double bottom = static_cast<double>(View()->Height()) - static_cast<double>(m_lift);
    return picture.y < static_cast<double>(kTopCutRow) && static_cast<double>(kTopCutRow) < bottom;
}

bool CZQMapCamera::GeoAt(const CZQPointDouble& screen, CZQPointDouble& gp) const {
    NoGround why;
    return GeoAt(screen, gp, why);
}

bool CZQMapCamera::GeoAt(const CZQPointDouble& screen, CZQPointDouble& gp, NoGround& why) const {
    why = NoGround::Undefined;
    if (!Finite(screen)) return false;
    CZQPointDouble flat;
    if (!Flat(screen, flat)) {
        // Below the horizon the inverse is finite for any finite view.
        if (View()->GetMode() && !(Picture(screen).y > View()->Horizon3D())) why = NoGround::AboveHorizon;
        return false;
    }
    if (View()->GetMode() && AboveTopCut(Picture(screen))) {
        why = NoGround::AboveTopCut;
        return false;
    }
    const CZQPointDouble a = FocusFlat();
    const CZQPointDouble g = Plus(m_center, Apply(ToGeo(), flat.x - a.x, flat.y - a.y));
    if (!Finite(g)) return false;
    gp = g;
    why = NoGround::None;
    return true;
}

bool CZQMapCamera::ScreenAt(const CZQPointDouble& gp, CZQPointDouble& screen) const {
    if (!Finite(gp)) return false;
    CZQMapView* view = View();
    // The flat point: GeoAt's matrix undone, about the flat focus.
    const double theta = view->AlwaysNorth() ? 0.0 : view->Rotate();
    const CZQMatrix3D toFlat =
        CZQMatrix3D::Scale(1.0 / view->ScaleX(), -1.0 / view->ScaleY()) * CZQMatrix3D::Rotation(theta);
    const CZQPointDouble flat = Plus(FocusFlat(), Apply(toFlat, gp.x - m_center.x, gp.y - m_center.y));
    if (!Finite(flat)) return false;
    if (!view->GetMode()) {
        screen = flat;
        return true;
    }
    // In front of the eye only: the flat point must come back through the
    // inverse, which holds for ground below the horizon.
    const CZQPointDouble p = view->View2DTo3D(flat);
    CZQPointDouble back;
    if (!Finite(p) || !view->View3DTo2D(p, back)) return false;
    screen = CZQPointDouble(p.x, p.y + static_cast<double>(m_lift));
    return true;
}

bool CZQMapCamera::VisibleArea(CZQPointDouble corners[4]) const {
    CZQMapView* view = View();
    const double w = static_cast<double>(view->Width());
    const double bottom = static_cast<double>(view->Height());
    double top = 0.0;
    if (view->GetMode()) {
        // In picture rows (the screen's less the lift).
        const double horizon = view->Horizon3D();
        if (std::isnan(horizon)) return false;
        const double sky = std::ceil(horizon) + 1.0;
        const double end = bottom - static_cast<double>(m_lift);
        top = std::fmax(static_cast<double>(kTopCutRow), sky);
        // A screen too low for the top cut row: all the ground it shows.
        if (!(top < end)) top = std::fmax(-static_cast<double>(m_lift), sky);
        if (!(top < end)) return false;
        top += static_cast<double>(m_lift);
    }
    const CZQPointDouble screen[4] = {CZQPointDouble(0.0, top), CZQPointDouble(0.0, bottom), CZQPointDouble(w, bottom),
                                      CZQPointDouble(w, top)};
    CZQPointDouble ground[4];
    const CZQPointDouble a = FocusFlat();
    for (int i = 0; i < 4; ++i) {
        // Not GeoAt: the top row lies on the top cut row, which GeoAt takes.
        CZQPointDouble flat;
        if (!Flat(screen[i], flat)) return false;
        ground[i] = Plus(m_center, Apply(ToGeo(), flat.x - a.x, flat.y - a.y));
        if (!Finite(ground[i])) return false;
    }
    for (int i = 0; i < 4; ++i) corners[i] = ground[i];
    return true;
}

CZQRectDouble CZQMapCamera::VisibleBounds() const {
    CZQPointDouble c[4];
    if (!VisibleArea(c)) return CZQRectDouble(0.0, 0.0, 0.0, 0.0);
    CZQRectDouble r(c[0].x, c[0].y, c[0].x, c[0].y);
    for (int i = 1; i < 4; ++i) {
        r.minX = std::fmin(r.minX, c[i].x);
        r.minY = std::fmin(r.minY, c[i].y);
        r.maxX = std::fmax(r.maxX, c[i].x);
        r.maxY = std::fmax(r.maxY, c[i].y);
    }
    return r;
}

void CZQMapCamera::Settle() { m_settle = true; }

bool CZQMapCamera::Draw(unsigned long colour) {
    if (!m_full && !m_settle && m_panX == 0 && m_panY == 0) return false;
    CZQMapView* view = View();
    const long long w = view->Width(), h = view->Height();
    // A scroll as large as the screen reuses nothing: draw it in full, where
    // the exact centre avoids the offset's int32 range.
    const bool huge = std::llabs(m_panX) >= w || std::llabs(m_panY) >= h;
    if (m_full || view->GetMode() || huge) {
        view->SetCenter(ViewCenter());
        m_map->Draw(0, 0, colour);
    } else if (m_settle || view->IsDiffrentMode() || (m_panX == 0 && m_panY == 0)) {
        view->SetCenter(SameTransformCenter());
        m_map->Draw(0, 0, colour);
    } else {
        m_map->Draw(static_cast<int>(m_panX), static_cast<int>(m_panY), colour);
    }
    m_panX = m_panY = 0;
    m_full = m_settle = false;
    return true;
}

}  // namespace ZQ_Common
