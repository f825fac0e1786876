// The camera: zoom and turn about a point, pans that a later zoom starts
// from, settle, taps in perspective, the visible area anywhere on Earth.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ZQMap.h"

using namespace ZQ_Common;

namespace {

constexpr unsigned W = 480;
constexpr unsigned H = 272;
constexpr double kScale = 0.00001;
constexpr unsigned long kBackground = 0xF2EFE9;
constexpr unsigned long kMarker = 0xFF0000;
constexpr unsigned long kGreenRoad = 0x00C000;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A street grid around a point, with diagonals whose edges show the seams
// scrolled strips leave, one green north-south road, and a red square
// marker that a test can place.
class Streets : public CZQDisplayElementBase {
public:
    explicit Streets(CZQPointDouble around) : m_around(around) {}
    CZQPointDouble marker{kNaN, kNaN};
    double greenX() const { return m_around.x + 37.5 * kScale; }

    void Render(CZQMapRender* r, CZQRect*) override {
        const double span = 1200 * kScale, step = 45 * kScale;
        for (double d = -span; d <= span; d += step) {
            CZQPointDouble h[] = {{m_around.x - span, m_around.y + d}, {m_around.x + span, m_around.y + d}};
            CZQPointDouble v[] = {{m_around.x + d, m_around.y - span}, {m_around.x + d, m_around.y + span}};
            CZQPointDouble diag[] = {{m_around.x + d - span, m_around.y - span},
                                     {m_around.x + d + span, m_around.y + span}};
            r->Polyline(h, 2, 3, 0x808080);
            r->Polyline(v, 2, 3, 0x808080);
            r->Polyline(diag, 2, 5, 0x3070C0);
        }
        CZQPointDouble green[] = {{greenX(), m_around.y - span}, {greenX(), m_around.y + span}};
        r->Polyline(green, 2, 3, kGreenRoad);
        if (std::isfinite(marker.x)) {
            const double s = 3 * kScale;
            CZQPointDouble square[] = {{marker.x - s, marker.y - s},
                                       {marker.x + s, marker.y - s},
                                       {marker.x + s, marker.y + s},
                                       {marker.x - s, marker.y + s}};
            r->Polygon(square, 4, kMarker);
        }
    }

private:
    CZQPointDouble m_around;
};

// The map, its streets and a camera over them.
struct Scene {
    explicit Scene(CZQPointDouble center, double heading = 0.0) : streets(center), map(W, H) {
        map.AddMapDisplayElement(&streets);
        CZQMapView* v = map.MapView();
        v->SetCenter(center);
        v->ScaleX(kScale);
        v->ScaleY(kScale);
        camera.reset(new CZQMapCamera(map));
        if (heading != 0.0) camera->Heading(heading);
    }
    Streets streets;
    CZQMapObject map;
    std::unique_ptr<CZQMapCamera> camera;
};

// The centroid of the marker's pure red pixels.
bool MarkerAt(const CGraphics* g, double& x, double& y) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int py = 0; py < g->Height(); ++py)
        for (int px = 0; px < g->Width(); ++px)
            if (g->GetPixel(px, py) == kMarker) {
                sx += px + 0.5;
                sy += py + 0.5;
                ++n;
            }
    if (n == 0) return false;
    x = sx / n;
    y = sy / n;
    return true;
}

// Pixels that differ between two frames of the same size.
int Differing(const CGraphics& a, const CGraphics& b) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) n += a.GetPixel(x, y) != b.GetPixel(x, y);
    return n;
}

// Geographic distance in pixels of the view's scale.
double Px(const CZQPointDouble& a, const CZQPointDouble& b) { return std::hypot(a.x - b.x, a.y - b.y) / kScale; }

const CZQPointDouble kBangkok(100.4935, 13.749);

}  // namespace

TEST(MapCamera, ZoomKeepsTheGroundUnderThePoint) {
    const struct {
        const char* name;
        bool perspective;
        double heading;
        int pans;
    } cases[] = {
        {"top-down", false, 0.0, 0},
        {"top-down after pans", false, 0.0, 20},
        {"rotated after pans", false, 35.0, 20},
        {"perspective", true, 0.0, 0},
        {"perspective rotated after pans", true, -120.0, 5},
    };
    const CZQPointDouble points[] = {{240, 136}, {40, 230}, {420, 120}, {300, 250}};
    for (const auto& c : cases) {
        for (const CZQPointDouble& p : points) {
            for (double factor : {2.0, 0.5, 1.37}) {
                Scene s(kBangkok, c.heading);
                CZQMapCamera& cam = *s.camera;
                cam.Perspective(c.perspective);
                cam.Draw(kBackground);
                for (int k = 0; k < c.pans; ++k) {
                    cam.Pan(7, -3);
                    cam.Draw(kBackground);
                }
                CZQPointDouble before, after;
                ASSERT_TRUE(cam.GeoAt(p, before));
                ASSERT_TRUE(cam.Zoom(factor, p)) << c.name;
                s.streets.marker = before;
                ASSERT_TRUE(cam.Draw(kBackground));
                // In the camera's terms exactly ...
                ASSERT_TRUE(cam.GeoAt(p, after));
                EXPECT_LT(Px(before, after) * factor, 1e-6) << c.name << " x" << factor << " at " << p.x << "," << p.y;
                // ... and in the picture within the truncation to pixels.
                CZQMapView* view = s.map.MapView();
                CZQPointDouble flat = p;
                if (c.perspective) {
                    ASSERT_TRUE(view->View3DTo2D(CZQPointDouble(p.x, p.y - cam.Lift()), flat));
                }
                const tagPOINT q = view->GpToVp(before);
                EXPECT_LE(std::fabs(q.x - flat.x), 1.0) << c.name << " x" << factor << " at " << p.x << "," << p.y;
                EXPECT_LE(std::fabs(q.y - flat.y), 1.0) << c.name << " x" << factor << " at " << p.x << "," << p.y;
                double mx, my;
                ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), mx, my)) << c.name;
                const double tolerance = c.perspective ? 3.0 : 1.5;
                EXPECT_NEAR(mx, p.x, tolerance) << c.name << " x" << factor << " at " << p.x << "," << p.y;
                EXPECT_NEAR(my, p.y, tolerance) << c.name << " x" << factor << " at " << p.x << "," << p.y;
            }
        }
    }
}

TEST(MapCamera, PanThenZoomOrTurnDoesNotJump) {
    // Thirty drag steps, then a zoom and a turn about the screen's centre:
    // the ground there stays there (the view alone would jump back 300 px,
    // its centre never having followed the scrolls).
    Scene s(kBangkok);
    CZQMapCamera& cam = *s.camera;
    cam.Draw(kBackground);
    for (int k = 0; k < 30; ++k) {
        cam.Pan(10, 0);
        cam.Draw(kBackground);
    }
    const CZQPointDouble centre(240.5, 136.5);
    CZQPointDouble ground;
    ASSERT_TRUE(cam.GeoAt(centre, ground));
    EXPECT_NEAR((kBangkok.x - ground.x) / kScale, 300.0, 1.0);
    s.streets.marker = ground;
    cam.Settle();
    cam.Draw(kBackground);
    double x0, y0;
    ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x0, y0));
    EXPECT_NEAR(x0, centre.x, 1.0);
    EXPECT_NEAR(y0, centre.y, 1.0);

    ASSERT_TRUE(cam.Zoom(2.0, centre));
    cam.Draw(kBackground);
    double x, y;
    ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x, y));
    EXPECT_NEAR(x, x0, 1.5);
    EXPECT_NEAR(y, y0, 1.5);

    for (int k = 0; k < 10; ++k) {
        cam.Pan(-4, 6);
        cam.Draw(kBackground);
    }
    ASSERT_TRUE(cam.GeoAt(centre, ground));
    s.streets.marker = ground;
    ASSERT_TRUE(cam.Heading(40.0, centre));
    cam.Draw(kBackground);
    ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x, y));
    EXPECT_NEAR(x, centre.x, 1.5);
    EXPECT_NEAR(y, centre.y, 1.5);
}

TEST(MapCamera, SettleGivesExactlyAFullRedrawOfTheCurrentView) {
    // The reference is built without the camera: the same centre shown where
    // the scrolls carried it (the anchor moved by their sum), drawn in full.
    const struct {
        const char* name;
        CZQPointDouble center;
        double heading;
        int dx, dy;
    } cases[] = {
        {"Bangkok", kBangkok, 0.0, 5, 3},
        {"rotated", kBangkok, 25.0, -6, 2},
        // Scrolls across 0, where truncation toward zero is not a shift.
        {"across the origin", CZQPointDouble(0.00002, -0.00003), 0.0, -5, 4},
        {"south-west", CZQPointDouble(-70.6, -33.4), 0.0, 3, -5},
    };
    for (const auto& c : cases) {
        for (bool pendingAtSettle : {false, true}) {
            Scene s(c.center, c.heading);
            CZQMapCamera& cam = *s.camera;
            ASSERT_TRUE(cam.Draw(kBackground));
            int steps = 30;
            for (int k = 0; k < steps; ++k) {
                cam.Pan(c.dx, c.dy);
                ASSERT_TRUE(cam.Draw(kBackground));
            }
            CZQPointDouble ground;
            ASSERT_TRUE(cam.GeoAt(CZQPointDouble(200.5, 100.5), ground));
            s.streets.marker = ground;
            cam.Settle();
            ASSERT_TRUE(cam.Draw(kBackground));
            double x0, y0;
            ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x0, y0)) << c.name;
            if (pendingAtSettle) {
                cam.Pan(c.dx, c.dy);
                ++steps;
            }
            cam.Settle();
            ASSERT_TRUE(cam.Draw(kBackground));

            Streets streets(c.center);
            streets.marker = ground;
            CZQMapObject reference(W, H);
            reference.AddMapDisplayElement(&streets);
            CZQMapView* v = reference.MapView();
            v->SetCenter(c.center);
            v->ScaleX(kScale);
            v->ScaleY(kScale);
            if (c.heading != 0.0) {
                v->AlwaysNorth(false);
                v->Rotate(-c.heading * kDegToRad);
            }
            reference.Draw(0, 0, kBackground);
            const tagPOINT a = v->CenterOnScreen();
            v->CenterOnScreen(tagPOINT{a.x + steps * c.dx, a.y + steps * c.dy});
            reference.Draw(0, 0, kBackground);

            EXPECT_EQ(Differing(*s.map.GetGraphics(), *reference.GetGraphics()), 0)
                << c.name << (pendingAtSettle ? ", a pan waiting" : "");
            // Settling again draws the same frame again, and the marker
            // stays where the pans carried it.
            cam.Settle();
            ASSERT_TRUE(cam.Draw(kBackground));
            EXPECT_EQ(Differing(*s.map.GetGraphics(), *reference.GetGraphics()), 0) << c.name;
            double x, y;
            ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x, y)) << c.name;
            EXPECT_EQ(x, x0 + (pendingAtSettle ? c.dx : 0)) << c.name;
            EXPECT_EQ(y, y0 + (pendingAtSettle ? c.dy : 0)) << c.name;
        }
    }
}

TEST(MapCamera, TapInPerspectiveLandsOnTheGround) {
    for (double tilt : {20.0, 30.0, 60.0, 90.0}) {
        for (double heading : {0.0, 40.0}) {
            Scene s(kBangkok, heading);
            CZQMapCamera& cam = *s.camera;
            cam.Perspective(true);
            ASSERT_TRUE(cam.Tilt(tilt));
            ASSERT_TRUE(cam.Draw(kBackground));
            const std::string name = "tilt " + std::to_string(tilt) + " heading " + std::to_string(heading);
            // The screen's centre is the focus: the camera's centre is there.
            CZQPointDouble g;
            ASSERT_TRUE(cam.GeoAt(CZQPointDouble(W >> 1, H >> 1), g)) << name;
            EXPECT_LT(Px(g, cam.Center()), 1.0) << name;
            EXPECT_LT(Px(g, s.map.MapView()->Center()), 1.0) << name;
            // Every green pixel, tapped, is on the green road (3 px wide).
            const CGraphics* frame = s.map.GetGraphics();
            int tapped = 0;
            for (int y = 90; y < static_cast<int>(H); y += 3) {
                for (int x = 0; x < static_cast<int>(W); ++x) {
                    if (frame->GetPixel(x, y) != kGreenRoad) continue;
                    ASSERT_TRUE(cam.GeoAt(CZQPointDouble(x + 0.5, y + 0.5), g)) << name;
                    // Half the road's width, a flat pixel for the truncation
                    // of the road's ends (cut at the bottom row, and near
                    // the horizon at the far end, which turns the drawn line
                    // a little), and a pixel of the picture in ground terms.
                    // The next street is 45 pixels away.
                    CZQPointDouble next;
                    ASSERT_TRUE(cam.GeoAt(CZQPointDouble(x + 1.5, y + 1.5), next));
                    const double tolerance = 2.5 + Px(g, next);
                    EXPECT_LT(std::fabs(g.x - s.streets.greenX()) / kScale, tolerance)
                        << name << " at " << x << "," << y;
                    ++tapped;
                }
            }
            EXPECT_GT(tapped, 20) << name;
            // Above the horizon there is no ground (at 90 the picture is
            // the top-down one: ground everywhere).
            const double horizon = s.map.MapView()->Horizon3D() + cam.Lift();
            EXPECT_EQ(cam.GeoAt(CZQPointDouble(100, horizon - 1), g), !cam.Tilted()) << name;
        }
    }
}

TEST(MapCamera, PerspectiveAndBackKeepTheFocusAndTheFrame) {
    Scene s(kBangkok);
    CZQMapCamera& cam = *s.camera;
    ASSERT_TRUE(cam.Draw(kBackground));
    const CGraphics topDown = *s.map.GetGraphics();
    const CZQPointDouble center = cam.Center();
    cam.Perspective(true);
    EXPECT_TRUE(s.map.Render3D());
    ASSERT_TRUE(cam.Draw(kBackground));
    for (double tilt : {45.0, 20.0}) {
        ASSERT_TRUE(cam.Tilt(tilt));
        ASSERT_TRUE(cam.Draw(kBackground));
        CZQPointDouble g;
        ASSERT_TRUE(cam.GeoAt(cam.Focus(), g));
        EXPECT_LT(Px(g, cam.Center()), 1e-6) << tilt;
    }
    EXPECT_LT(Px(cam.Center(), center), 1.0);
    cam.Perspective(false);
    EXPECT_FALSE(s.map.Render3D());
    ASSERT_TRUE(cam.Draw(kBackground));
    EXPECT_EQ(Differing(topDown, *s.map.GetGraphics()), 0);
    EXPECT_EQ(cam.Tilt(), 20.0);
    // The tilt stays inside what the camera draws well.
    EXPECT_TRUE(cam.Tilt(5.0));
    EXPECT_EQ(cam.Tilt(), CZQMapCamera::kMinTilt);
    EXPECT_TRUE(cam.Tilt(140.0));
    EXPECT_EQ(cam.Tilt(), CZQMapCamera::kMaxTilt);
}

TEST(MapCamera, HeadingTurnsTheMapAndZeroIsNorthUp) {
    Scene s(kBangkok);
    CZQMapCamera& cam = *s.camera;
    ASSERT_TRUE(cam.Heading(90.0));  // east up
    EXPECT_FALSE(s.map.MapView()->AlwaysNorth());
    cam.Draw(kBackground);
    const tagPOINT east = s.map.MapView()->GpToVp(CZQPointDouble(kBangkok.x + 100 * kScale, kBangkok.y));
    EXPECT_NEAR(east.x, 240, 1);
    EXPECT_NEAR(east.y, 36, 1);
    ASSERT_TRUE(cam.Heading(0.0));
    EXPECT_TRUE(s.map.MapView()->AlwaysNorth());
    cam.Draw(kBackground);
    const tagPOINT again = s.map.MapView()->GpToVp(CZQPointDouble(kBangkok.x + 100 * kScale, kBangkok.y));
    EXPECT_NEAR(again.x, 340, 1);
    EXPECT_NEAR(again.y, 136, 1);
}

TEST(MapCamera, VisibleAreaIsRightAnywhereOnEarth) {
    const struct {
        const char* name;
        CZQPointDouble center;
        double heading;
        bool perspective;
    } cases[] = {
        {"south-west, rotated", CZQPointDouble(-70.6, -33.4), 30.0, false},
        {"across 180", CZQPointDouble(179.999, 0.0005), 0.0, false},
        {"perspective south-west", CZQPointDouble(-70.6, -33.4), -60.0, true},
    };
    for (const auto& c : cases) {
        Scene s(c.center, c.heading);
        CZQMapCamera& cam = *s.camera;
        cam.Perspective(c.perspective);
        for (int k = 0; k < 3; ++k) {
            cam.Pan(9, -4);
            cam.Draw(kBackground);
        }
        CZQPointDouble corners[4];
        ASSERT_TRUE(cam.VisibleArea(corners)) << c.name;
        const CZQRectDouble bounds = cam.VisibleBounds();
        // The screen points the corners stand for.
        const double top = c.perspective ? 80.0 + cam.Lift() : 0.0, bottom = H;
        const CZQPointDouble screen[4] = {{0, top}, {0, bottom}, {W, bottom}, {W, top}};
        for (int i = 0; i < 4; ++i) {
            CZQPointDouble g;
            ASSERT_TRUE(cam.GeoAt(screen[i], g));
            EXPECT_LT(Px(g, corners[i]), 1e-6) << c.name << " corner " << i;
            EXPECT_TRUE(g.x >= bounds.minX && g.x <= bounds.maxX && g.y >= bounds.minY && g.y <= bounds.maxY);
        }
        // The picture agrees: each corner is drawn at its screen corner.
        CZQMapView* view = s.map.MapView();
        for (int i = 0; i < 4; ++i) {
            tagPOINT p = view->GpToVp(corners[i]);
            if (c.perspective) {
                p = view->View2DTo3D(p);
                p.y += cam.Lift();
            }
            // Within the truncations: up to 2 px where the picture crosses
            // the equator or the meridian (toward zero doubles the pixel at
            // 0), up to E + 1 in perspective.
            EXPECT_NEAR(p.x, screen[i].x, c.perspective ? 4.0 : 2.0) << c.name << " corner " << i;
            EXPECT_NEAR(p.y, screen[i].y, c.perspective ? 4.0 : 2.0) << c.name << " corner " << i;
        }
        if (c.perspective) {
            // The view's footprint has the same far edge; its near edge is
            // that of the whole flat picture, below the screen.
            CZQPointDouble footprint[4];
            ASSERT_TRUE(view->GetViewFootprint3D(footprint));
            for (int i : {0, 3}) EXPECT_LT(Px(footprint[i], corners[i]), 2.0) << c.name << " corner " << i;
        }
    }
    // A screen too low for the top cut row shows its ground from row 0.
    {
        CZQMapObject small(96, 64);
        CZQMapCamera cam(small);
        cam.Perspective(true);
        CZQPointDouble corners[4], top;
        ASSERT_TRUE(cam.VisibleArea(corners));
        ASSERT_TRUE(cam.GeoAt(CZQPointDouble(0, 0), top));
        EXPECT_LT(std::hypot(top.x - corners[0].x, top.y - corners[0].y), 1e-9);
    }
    // Where the view's own rectangle is limited to 0..180, the camera's is not.
    Scene s(CZQPointDouble(-70.6, -33.4));
    s.camera->Draw(kBackground);
    const CZQRectDouble clamped = s.map.MapView()->GetViewRect();
    const CZQRectDouble bounds = s.camera->VisibleBounds();
    EXPECT_EQ(clamped.maxX, 0.0);
    EXPECT_NEAR(bounds.minX, -70.6 - 240 * kScale, 2 * kScale);
    EXPECT_NEAR(bounds.maxY, -33.4 + 136 * kScale, 2 * kScale);
}

TEST(MapCamera, DrawsOnlyWhatWaitsAndPansAddUp) {
    Scene s(kBangkok);
    CZQMapCamera& cam = *s.camera;
    s.streets.marker = kBangkok;
    EXPECT_TRUE(cam.Draw(kBackground));
    EXPECT_FALSE(cam.Draw(kBackground));
    cam.Pan(0, 0);
    EXPECT_FALSE(cam.Draw(kBackground));
    double x0, y0, x, y;
    ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x0, y0));
    cam.Pan(3, -2);
    cam.Pan(4, 0);
    EXPECT_TRUE(cam.Draw(kBackground));
    ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x, y));
    EXPECT_NEAR(x, x0 + 7, 1e-9);
    EXPECT_NEAR(y, y0 - 2, 1e-9);
    // A drag is a pan by the rounded difference.
    EXPECT_TRUE(cam.Drag(CZQPointDouble(100, 100), CZQPointDouble(94.6, 110.2)));
    EXPECT_TRUE(cam.Draw(kBackground));
    ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x, y));
    EXPECT_NEAR(x, x0 + 2, 1e-9);
    EXPECT_NEAR(y, y0 + 8, 1e-9);
}

TEST(MapCamera, PansAcrossFramesTheMapDrawsInFull) {
    // After new buffers and after a perspective frame the map draws the next
    // scroll in full; the picture still moves by it, so the camera's centre
    // and the picture agree.
    Scene s(kBangkok);
    CZQMapCamera& cam = *s.camera;
    s.streets.marker = kBangkok;
    cam.Draw(kBackground);
    double x0, y0, x, y;
    ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x0, y0));
    cam.Pan(10, 0);
    cam.Draw(kBackground);
    s.map.ReleaseBuffer();
    s.map.CreateBuffer();
    cam.Pan(10, -4);
    ASSERT_TRUE(cam.Draw(kBackground));
    ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x, y));
    EXPECT_EQ(x, x0 + 20);
    EXPECT_EQ(y, y0 - 4);
    cam.Perspective(true);
    cam.Draw(kBackground);
    cam.Perspective(false);
    cam.Pan(-5, 3);
    ASSERT_TRUE(cam.Draw(kBackground));
    ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x, y));
    EXPECT_EQ(x, x0 + 15);
    EXPECT_EQ(y, y0 - 1);
    CZQPointDouble g;
    ASSERT_TRUE(cam.GeoAt(CZQPointDouble(x0 + 15, y0 - 1), g));
    EXPECT_LT(Px(g, kBangkok), 1.0);
    // And perspective and back in the middle of a drag leaves the picture
    // exactly where the drag had it.
    cam.Pan(7, 7);
    cam.Draw(kBackground);
    const CGraphics scrolled = *s.map.GetGraphics();
    cam.Settle();
    cam.Draw(kBackground);
    const CGraphics settled = *s.map.GetGraphics();
    cam.Pan(3, 0);
    cam.Perspective(true);
    cam.Draw(kBackground);
    cam.Perspective(false);
    cam.Pan(-3, 0);
    cam.Draw(kBackground);
    EXPECT_EQ(Differing(settled, *s.map.GetGraphics()), 0);
    EXPECT_GT(Differing(scrolled, settled), 0);
}

TEST(MapCamera, PanInPerspectiveMovesTheGroundUnderTheFocus) {
    Scene s(kBangkok, 20.0);
    CZQMapCamera& cam = *s.camera;
    cam.Perspective(true);
    cam.Draw(kBackground);
    const CZQPointDouble f = cam.Focus();
    CZQPointDouble before, after;
    ASSERT_TRUE(cam.GeoAt(f, before));
    cam.Pan(12, -30);
    ASSERT_TRUE(cam.Draw(kBackground));
    ASSERT_TRUE(cam.GeoAt(CZQPointDouble(f.x + 12, f.y - 30), after));
    EXPECT_LT(Px(before, after), 1e-6);
    // A drag from a point to another keeps the ground under the finger.
    const CZQPointDouble from(60, 240), to(200, 150);
    ASSERT_TRUE(cam.GeoAt(from, before));
    ASSERT_TRUE(cam.Drag(from, to));
    ASSERT_TRUE(cam.GeoAt(to, after));
    EXPECT_LT(Px(before, after), 1e-6);
    // Not onto the sky.
    const CZQPointDouble center = cam.Center();
    EXPECT_FALSE(cam.Drag(from, CZQPointDouble(60, s.map.MapView()->Horizon3D() - 5)));
    EXPECT_EQ(cam.Center().x, center.x);
}

TEST(MapCamera, UndefinedInputsChangeNothing) {
    Scene s(kBangkok);
    CZQMapCamera& cam = *s.camera;
    cam.Draw(kBackground);
    const CZQPointDouble center = cam.Center();
    const CZQPointDouble nanPoint(kNaN, 100);
    EXPECT_FALSE(cam.Zoom(kNaN, CZQPointDouble(10, 10)));
    EXPECT_FALSE(cam.Zoom(0.0, CZQPointDouble(10, 10)));
    EXPECT_FALSE(cam.Zoom(-2.0, CZQPointDouble(10, 10)));
    EXPECT_FALSE(cam.Zoom(kInf, CZQPointDouble(10, 10)));
    EXPECT_FALSE(cam.Zoom(2.0, nanPoint));
    EXPECT_FALSE(cam.Zoom(1e-320, CZQPointDouble(10, 10)));  // the scale would be infinite
    EXPECT_FALSE(cam.Heading(kNaN));
    EXPECT_FALSE(cam.Heading(kInf));
    EXPECT_FALSE(cam.Heading(10.0, nanPoint));
    EXPECT_FALSE(cam.Tilt(kNaN));
    EXPECT_FALSE(cam.Scale(0.0, kScale));
    EXPECT_FALSE(cam.Scale(kScale, kInf));
    EXPECT_FALSE(cam.Drag(nanPoint, CZQPointDouble(1, 1)));
    cam.Center(nanPoint);
    cam.Focus(nanPoint);
    CZQPointDouble g(1, 2);
    EXPECT_FALSE(cam.GeoAt(CZQPointDouble(kInf, 3), g));
    EXPECT_EQ(g.x, 1.0);
    EXPECT_FALSE(cam.Draw(kBackground));
    EXPECT_EQ(cam.Center().x, center.x);
    EXPECT_EQ(cam.Center().y, center.y);
    EXPECT_EQ(cam.ScaleX(), kScale);
    EXPECT_EQ(cam.Heading(), 0.0);

    // The largest pans draw a full frame and come back.
    cam.Pan(INT_MAX, INT_MIN);
    EXPECT_TRUE(cam.Draw(kBackground));
    cam.Pan(-INT_MAX, INT_MAX);
    cam.Pan(0, 1);
    EXPECT_TRUE(cam.Draw(kBackground));
    EXPECT_LT(Px(cam.Center(), center), 1e-3);
}

namespace {

constexpr unsigned long kLand = 0x50A050;

// Land far beyond every screen, and a wide road north-south through a
// point that the test places.
class Land : public CZQDisplayElementBase {
public:
    explicit Land(CZQPointDouble around) : m_around(around), road(around) {}
    void Render(CZQMapRender* r, CZQRect*) override {
        const double far = 2.0, a = m_around.x, b = m_around.y;
        CZQPointDouble land[] = {{a - far, b - far}, {a + far, b - far}, {a + far, b + far}, {a - far, b + far}};
        r->Polygon(land, 4, kLand);
        CZQPointDouble line[] = {{road.x, b - far}, {road.x, b + far}};
        r->Polyline(line, 2, 12, kGreenRoad);
    }

private:
    CZQPointDouble m_around;

public:
    CZQPointDouble road;
};

}  // namespace

TEST(MapCamera, PerspectiveGroundReachesTheLastRowAtEveryTiltAndSize) {
    const struct { unsigned w, h; } sizes[] = {{800, 480}, {480, 272}, {320, 240}, {641, 385}, {1280, 720}, {200, 170}};
    for (const auto& size : sizes) {
        for (double tilt : {20.0, 30.0, 45.0, 60.0, 75.0, 89.0}) {
            for (double heading : {0.0, 33.0}) {
                Land land(kBangkok);
                CZQMapObject map(size.w, size.h);
                map.AddMapDisplayElement(&land);
                map.MapView()->SetCenter(kBangkok);
                map.MapView()->ScaleX(kScale);
                map.MapView()->ScaleY(kScale);
                CZQMapCamera cam(map);
                cam.Heading(heading);
                cam.Perspective(true);
                ASSERT_TRUE(cam.Tilt(tilt));
                ASSERT_TRUE(cam.GeoAt(CZQPointDouble(size.w / 2.0, size.h - 0.5), land.road));
                ASSERT_TRUE(cam.Draw(kBackground));
                const CGraphics* g = map.GetGraphics();
                const std::string name = std::to_string(size.w) + "x" + std::to_string(size.h) + " tilt " +
                                         std::to_string(tilt) + " heading " + std::to_string(heading);
                // The last rows are land or road, never the background nor
                // a blend with it.
                int road = 0;
                for (int y = g->Height() - 2; y < g->Height(); ++y) {
                    for (int x = 0; x < g->Width(); ++x) {
                        const unsigned long p = g->GetPixel(x, y) & 0xFFFFFF;
                        // Land, road or their blend: no red or blue beyond the land's.
                        const bool ground = (p >> 16) <= 0x50 && (p & 0xFF) <= 0x50;
                        ASSERT_TRUE(ground) << name << " at " << x << "," << y << ": " << std::hex << p;
                        road += p == kGreenRoad;
                    }
                }
                // The road runs on to the edge: no cap ends it above it.
                EXPECT_GT(road, 0) << name;
            }
        }
    }
}

TEST(MapCamera, TapsWhereNoGroundIsDrawnAreRefusedWithTheReason) {
    using NoGround = CZQMapCamera::NoGround;
    const struct {
        const char* name;
        unsigned w, h;
        double tilt;
        bool perspective;
        double y;
        NoGround why;
    } cases[] = {
        // 480 x 272 at 30 degrees: the horizon lies far above the screen,
        // the sky band above the top cut row is painted over ground.
        {"sky over ground", 480, 272, 30.0, true, 40.5, NoGround::AboveTopCut},
        {"the top row", 480, 272, 30.0, true, 0.5, NoGround::AboveTopCut},
        {"ground below the cut", 480, 272, 30.0, true, 120.5, NoGround::None},
        {"the last row", 480, 272, 30.0, true, 271.5, NoGround::None},
        // 800 x 480 at 20 degrees: the horizon comes below the top cut row.
        {"above the horizon", 800, 480, 20.0, true, 30.5, NoGround::AboveHorizon},
        {"between cut row and horizon", 800, 480, 20.0, true, 85.5, NoGround::AboveHorizon},
        {"below the horizon", 800, 480, 20.0, true, 200.5, NoGround::None},
        // A screen whose picture ends above the top cut row shows its
        // ground from the top.
        {"low screen", 200, 64, 30.0, true, 0.5, NoGround::None},
        {"top-down", 480, 272, 30.0, false, 0.5, NoGround::None},
        {"tilt 90 is top-down", 480, 272, 90.0, true, 0.5, NoGround::None},
    };
    for (const auto& c : cases) {
        CZQMapObject map(c.w, c.h);
        map.MapView()->SetCenter(kBangkok);
        map.MapView()->ScaleX(kScale);
        map.MapView()->ScaleY(kScale);
        CZQMapCamera cam(map);
        cam.Tilt(c.tilt);
        cam.Perspective(c.perspective);
        const CZQPointDouble unchanged(-1, -1);
        CZQPointDouble g = unchanged;
        NoGround why = NoGround::Undefined;
        EXPECT_EQ(cam.GeoAt(CZQPointDouble(100.5, c.y), g, why), c.why == NoGround::None) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        if (c.why != NoGround::None) {
            EXPECT_EQ(g.x, unchanged.x) << c.name;
        }
        // The two-argument form answers the same.
        CZQPointDouble h;
        EXPECT_EQ(cam.GeoAt(CZQPointDouble(100.5, c.y), h), c.why == NoGround::None) << c.name;
    }
    CZQMapObject map(W, H);
    CZQMapCamera cam(map);
    cam.Perspective(true);
    CZQPointDouble g;
    NoGround why = NoGround::None;
    EXPECT_FALSE(cam.GeoAt(CZQPointDouble(kNaN, 200), g, why));
    EXPECT_EQ(why, NoGround::Undefined);
}

TEST(MapCamera, TiltKeepsTheGroundScaleAndNinetyIsTheTopDownPicture) {
    Scene s(kBangkok, 25.0);
    CZQMapCamera& cam = *s.camera;
    cam.Focus(CZQPointDouble(W >> 1, H * 3 / 5));
    for (int k = 0; k < 4; ++k) {
        cam.Pan(5, -3);
        cam.Draw(kBackground);
    }
    const CZQPointDouble f = cam.Focus();
    CZQPointDouble beside;
    ASSERT_TRUE(cam.GeoAt(CZQPointDouble(f.x + 60, f.y), beside));
    s.streets.marker = beside;
    cam.Settle();
    ASSERT_TRUE(cam.Draw(kBackground));
    const CGraphics topDown = *s.map.GetGraphics();
    double x0, y0;
    ASSERT_TRUE(MarkerAt(&topDown, x0, y0));
    cam.Perspective(true);
    for (double tilt : {30.0, 20.0, 45.0, 60.0, 80.0, 89.0}) {
        ASSERT_TRUE(cam.Tilt(tilt));
        ASSERT_TRUE(cam.Draw(kBackground));
        EXPECT_TRUE(cam.Tilted());
        EXPECT_EQ(cam.ScaleX(), kScale);
        // Across the screen at the focus the ground keeps its scale ...
        CZQPointDouble left, right;
        ASSERT_TRUE(cam.GeoAt(CZQPointDouble(f.x - 50, f.y), left));
        ASSERT_TRUE(cam.GeoAt(CZQPointDouble(f.x + 50, f.y), right));
        EXPECT_NEAR(Px(left, right), 100.0, 1e-6) << tilt;
        // ... and so does the picture: the marker 60 ground pixels from the
        // focus is drawn 60 pixels from it.
        double x, y;
        ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x, y)) << tilt;
        EXPECT_NEAR(x, f.x + 60, 2.0) << tilt;
        EXPECT_NEAR(y, f.y, 2.0) << tilt;
    }
    // At 90 the perspective is the top-down picture itself.
    ASSERT_TRUE(cam.Tilt(90.0));
    EXPECT_TRUE(cam.Perspective());
    EXPECT_FALSE(cam.Tilted());
    EXPECT_FALSE(s.map.Render3D());
    ASSERT_TRUE(cam.Draw(kBackground));
    EXPECT_EQ(Differing(topDown, *s.map.GetGraphics()), 0);
    // Top-down scrolls there, and back into the tilt.
    cam.Pan(4, 0);
    ASSERT_TRUE(cam.Draw(kBackground));
    double x, y;
    ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x, y));
    EXPECT_EQ(x, x0 + 4);
    ASSERT_TRUE(cam.Tilt(60.0));
    EXPECT_TRUE(cam.Tilted());
    ASSERT_TRUE(cam.Draw(kBackground));
    ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), x, y));
    EXPECT_NEAR(x, f.x + 64, 2.0);
}

TEST(MapCamera, ScreenAtIsTheReverseOfGeoAt) {
    const struct {
        const char* name;
        bool perspective;
        double tilt, heading;
        int pans;
    } cases[] = {
        {"top-down", false, 30.0, 0.0, 0},   {"rotated after pans", false, 30.0, -50.0, 7},
        {"perspective", true, 30.0, 0.0, 0}, {"perspective rotated after pans", true, 55.0, 120.0, 3},
        {"tilt 90", true, 90.0, 10.0, 2},
    };
    for (const auto& c : cases) {
        Scene s(kBangkok, c.heading);
        CZQMapCamera& cam = *s.camera;
        cam.Tilt(c.tilt);
        cam.Perspective(c.perspective);
        for (int k = 0; k < c.pans; ++k) {
            cam.Pan(6, 5);
            cam.Draw(kBackground);
        }
        for (double y = 100.5; y < H; y += 37) {
            for (double x = 0.5; x < W; x += 53) {
                CZQPointDouble g, back;
                ASSERT_TRUE(cam.GeoAt(CZQPointDouble(x, y), g)) << c.name;
                ASSERT_TRUE(cam.ScreenAt(g, back)) << c.name;
                EXPECT_NEAR(back.x, x, 1e-6) << c.name;
                EXPECT_NEAR(back.y, y, 1e-6) << c.name;
            }
        }
        // The picture agrees: a marker placed by geography is drawn where
        // ScreenAt says.
        const CZQPointDouble at(kBangkok.x + 30 * kScale, kBangkok.y - 20 * kScale);
        s.streets.marker = at;
        cam.Settle();
        ASSERT_TRUE(cam.Draw(kBackground));
        CZQPointDouble p;
        ASSERT_TRUE(cam.ScreenAt(at, p)) << c.name;
        double mx, my;
        ASSERT_TRUE(MarkerAt(s.map.GetGraphics(), mx, my)) << c.name;
        const double tolerance = cam.Tilted() ? 2.0 : 1.0;
        EXPECT_NEAR(mx, p.x, tolerance) << c.name;
        EXPECT_NEAR(my, p.y, tolerance) << c.name;
    }
    // No screen point shows ground behind the viewer, nor a point that is
    // not finite.
    Scene s(kBangkok);
    CZQMapCamera& cam = *s.camera;
    cam.Perspective(true);
    CZQPointDouble p(7, 7);
    EXPECT_FALSE(cam.ScreenAt(CZQPointDouble(kBangkok.x, kBangkok.y - 5000 * kScale), p));
    EXPECT_FALSE(cam.ScreenAt(CZQPointDouble(kNaN, 0), p));
    EXPECT_EQ(p.x, 7.0);
}
