// The camera a host moves: pan, zoom, rotate, tilt, perspective, settle.
#pragma once

#include "Matrix3D.h"
#include "ZQMapExport.h"
#include "ZQPlatform.h"
#include "ZQPointDouble.h"
#include "ZQRectDouble.h"

namespace ZQ_Common {

class CZQMapObject;
class CZQMapView;

/// Moves one map's view the way a host thinks of it, and draws its frames.
///
/// The view keeps its scrolls in an integer offset and never moves its
/// centre for them, and some of its setters need a full rebuild to show.
/// The camera keeps the view's geographic centre itself, exactly (in
/// doubles, not truncated to pixels), follows every scroll with it, and
/// tells the map which frame to draw: a scroll through the partial redraw
/// after a pan, a full frame after anything else. So a zoom after a drag
/// starts from where the drag left the map, not from where it began.
///
/// A frame loop: Pan / Drag / Zoom / Heading / Tilt / Perspective as the
/// input comes, Settle when a gesture ends, and Draw once per frame. Every
/// change waits for the next Draw; the questions (GeoAt, ScreenAt,
/// VisibleArea) answer for the picture that Draw will show, which is the
/// last one drawn when nothing is waiting.
///
/// The camera owns nothing and takes no lock: use it from the thread that
/// draws. It assumes it is the only one moving the view; after setting the
/// view directly, build a new camera.
class ZQ_MAP_API CZQMapCamera {
public:
    /// The smallest and largest tilt the camera sets, in degrees: below 20
    /// the horizon comes down into the picture's middle, past 90 the plane
    /// turns away. At 90 the camera draws the top-down picture.
    static constexpr double kMinTilt = 20.0;
    static constexpr double kMaxTilt = 90.0;

    /// Why GeoAt found no ground under a screen point.
    enum class NoGround {
        /// There is ground: GeoAt answered.
        None,
        /// On or above the horizon: no ground is seen there at all.
        AboveHorizon,
        /// Above the perspective renderer's top cut row (80 rows below the
        /// picture's top, moved down with the picture by its lift): the
        /// ground there is too far to be drawn, and a host paints sky.
        AboveTopCut,
        /// The point, or the view, gives no finite answer.
        Undefined,
    };

    explicit CZQMapCamera(CZQMapObject& map);
    /// A copy moves the same map.
    CZQMapCamera(const CZQMapCamera& other);
    CZQMapCamera& operator=(const CZQMapCamera& other);
    ~CZQMapCamera();

    /// The map this camera moves.
    CZQMapObject& Map() const;

    /// The geographic point shown at the focus. (The view's own Center() is
    /// the one at its anchor, a whole flat pixel, which in perspective lies
    /// up to half a pixel away.)
    CZQPointDouble Center() const;
    /// Jumps there. Ignored unless both coordinates are finite.
    void Center(const CZQPointDouble& gp);
    /// Geographic units per screen pixel along screen x and y at the focus:
    /// the ground scale, the same top-down and in perspective at every tilt.
    /// (In perspective the view's own ScaleX and ScaleY are those of the flat
    /// picture before it is tilted: these times the projection's
    /// magnification at the focus, so that the ground there is shown at
    /// this scale.)
    double ScaleX() const;
    double ScaleY() const;
    /// New ground scales about the focus. Ignored (false) unless both are
    /// finite and not 0.
    bool Scale(double sx, double sy);
    /// The screen point at which Center() is shown: the screen's centre
    /// unless set. In perspective the view's anchor is placed on the flat
    /// pixel that projects nearest to it, so tilting and switching the
    /// perspective on and off turn the picture about this point.
    CZQPointDouble Focus() const;
    void Focus(const CZQPointDouble& screen);

    /// Scrolls the picture by whole pixels: what was at (x, y) is shown at
    /// (x + dx, y + dy). Top-down, the next Draw is a scroll through the
    /// map's partial redraw (several pans add up); in perspective the ground
    /// under the focus is moved to the focus plus (dx, dy), and the next Draw
    /// is a full frame.
    void Pan(int dx, int dy);
    /// A finger moved from one screen point to another: the ground under
    /// `from` is shown under `to`. Top-down it is a Pan by the difference
    /// rounded to whole pixels. False (nothing moves) in perspective when
    /// either point is on or above the horizon, or for a point that is not
    /// finite.
    bool Drag(const CZQPointDouble& from, const CZQPointDouble& to);
    /// Zooms in by `factor` (2 doubles the size of everything; 0.5 halves
    /// it) about a screen point, keeping the geographic point under it
    /// there. False, nothing changed, for a factor that is not finite and
    /// positive, or in perspective for a point on or above the horizon.
    bool Zoom(double factor, const CZQPointDouble& about);

    /// The compass direction shown up the screen, in degrees clockwise from
    /// north (90: east is up). 0 is north-up. (The view's Rotate takes
    /// radians, the other way round: heading h is the rotation −h · π / 180.)
    double Heading() const;
    /// Turns the map about the focus to show this heading up; the view's
    /// north-up mode is switched off for any other heading than 0 and on
    /// for 0. False for a heading that is not finite.
    bool Heading(double degrees);
    /// The same about a screen point (the middle of a two-finger turn),
    /// keeping the geographic point under it there.
    bool Heading(double degrees, const CZQPointDouble& about);

    /// The perspective tilt in degrees, kept between kMinTilt and kMaxTilt
    /// (90 looks straight down). Set in top-down mode it waits for the
    /// perspective. A tilt keeps the ground scale at the focus (ScaleX) and
    /// the ground under the focus. At kMaxTilt the perspective draws the
    /// top-down picture itself, with the map's top-down renderer: the same
    /// frame as Perspective(false), partial redraws included. False for NaN.
    double Tilt() const;
    bool Tilt(double degrees);
    /// Switches perspective on or off (what the host asked for; below
    /// kMaxTilt the map then draws with its perspective renderer). On: the
    /// camera's tilt, the view's magnification of 2, line widths that grow
    /// with nearness by the factor 1 (LengthEnlarged: about as much as the
    /// ground, which the flat scale keeps at the ground scale at the focus),
    /// the picture lifted (Lift) so that the ground reaches the screen's last
    /// row, and the anchor placed so that Center() stays at the focus. The
    /// geographic point at the focus and the ground scale there are the same
    /// before and after, to a pixel: switching on moves Center() into the
    /// middle of the pixel it is drawn on, so that switching off again, with
    /// nothing changed between, draws exactly the top-down picture that was
    /// left, scrolls included.
    bool Perspective() const;
    void Perspective(bool on);
    /// True while the map draws a tilted picture: in perspective below
    /// kMaxTilt.
    bool Tilted() const;
    /// How many rows the perspective picture is moved down (the perspective
    /// renderer's offset, SetOffset(0, Lift())); 0 top-down. The renderer
    /// cuts the flat picture at the surface's last row, whose projection
    /// lies a few rows above the screen's last one: moved down by this,
    /// the ground reaches past the last row by at least kGroundBelow rows
    /// at every tilt and size, so the last rows are never left unpainted
    /// and line ends stay off the screen. A screen point is the view's
    /// perspective point plus (0, Lift()).
    int Lift() const;
    /// Rows of ground the lift leaves below the screen's last row.
    static constexpr int kGroundBelow = 3;

    /// The geographic point shown at a screen point. In perspective it goes
    /// through the view's inverse projection (View3DTo2D) and is false, with
    /// `gp` unchanged, where the picture shows no ground: on and above the
    /// horizon, and above the perspective renderer's top cut row (on a
    /// screen so low that its picture ends at or above that row, only the
    /// horizon counts). Exact in the camera's terms: the picture
    /// shows it at that point within a pixel.
    bool GeoAt(const CZQPointDouble& screen, CZQPointDouble& gp) const;
    /// The same, and why there is no ground when it is false (`why` is
    /// NoGround::None when it is true).
    bool GeoAt(const CZQPointDouble& screen, CZQPointDouble& gp, NoGround& why) const;
    /// Where a geographic point is shown on the screen: the reverse of
    /// GeoAt, in doubles (pixel (x, y) covers x to x + 1), top-down and in
    /// perspective alike; GeoAt of the answer gives the point back. The
    /// answer may lie off the screen, and in perspective beyond the drawn
    /// ground (above the top cut row). False, `screen` unchanged, for a
    /// point that is not finite and in perspective for ground on or behind
    /// the viewer's eye line, which no screen point shows.
    bool ScreenAt(const CZQPointDouble& gp, CZQPointDouble& screen) const;
    /// The visible ground as a geographic quadrilateral, in the order of
    /// GetViewRect's corners: top left, bottom left, bottom right, top
    /// right. Top-down: the screen's outer corners (0, 0) to (width,
    /// height), so a rotated view gives the rotated rectangle. In
    /// perspective: the ground from the perspective renderer's top cut row
    /// (80 plus the lift, or one row below the horizon when that is lower)
    /// down to the screen's lower edge (height), the part of
    /// CZQMapView::GetViewFootprint3D the screen shows; on a screen so low
    /// that row 80 leaves nothing, from the picture's top (or below the
    /// horizon).
    /// Unlike CZQMapView::GetViewRect, which limits every coordinate to
    /// 0..180 (and so is wrong west of Greenwich and south of the equator),
    /// nothing is limited: it is right anywhere on Earth. False, corners
    /// unchanged, when the view gives no finite answer.
    bool VisibleArea(CZQPointDouble corners[4]) const;
    /// The bounding rectangle of VisibleArea, not limited to 0..180; empty
    /// (0, 0, 0, 0) when VisibleArea is false.
    CZQRectDouble VisibleBounds() const;

    /// Asks for one full frame of the current view when a gesture ends: the
    /// scrolled strips leave one-pixel seams along line edges, and the full
    /// frame removes them without moving the picture by even one pixel.
    /// Also the way to redraw after the elements' data changed.
    void Settle();
    /// Draws the next frame when anything is waiting (a pan, a change, a
    /// settle, the first frame) and returns true; otherwise it draws nothing
    /// and returns false, and the map's GetGraphics() still holds the last
    /// frame. colour is the background. When the map's Draw throws
    /// (std::bad_alloc), the exception propagates and the frame is still
    /// waiting: the next Draw draws it, the pans counted once.
    bool Draw(unsigned long colour);

private:
    CZQMapView* View() const;
    CZQPointDouble Anchor() const;
    // The flat point under the focus, where the camera's centre is; the
    // anchor (a whole pixel) when the focus shows no ground.
    CZQPointDouble FocusFlat() const;
    // The centre for the view: the ground at its anchor.
    CZQPointDouble ViewCenter() const;
    // The flat (top-down) point under a screen point: itself, or in
    // perspective through the inverse projection.
    bool Flat(const CZQPointDouble& screen, CZQPointDouble& flat) const;
    // The screen-to-geographic matrix of the view's current scales and
    // rotation, built as the view builds it.
    CZQMatrix3D ToGeo() const;
    // Scales and heading changed about a flat point that keeps its ground.
    bool ChangeAbout(const CZQPointDouble& flat, double sx, double sy, double heading);
    void PlaceAnchor();
    // Hands the centre to the view and rebuilds it; the next frame is full.
    void Rebuild();
    // A centre whose full rebuild gives exactly the transform the view has
    // after the waiting scroll.
    CZQPointDouble SameTransformCenter() const;
    // Changes the map between its top-down and perspective renderers.
    void Switch(bool tilted);
    // The perspective picture's row of a screen point: less the lift.
    CZQPointDouble Picture(const CZQPointDouble& screen) const;
    // Whether a picture point lies above the top cut row that applies.
    bool AboveTopCut(const CZQPointDouble& picture) const;

    CZQMapObject* m_map;
    CZQPointDouble m_center;
    CZQPointDouble m_focus;
    // The ground scale, and the magnification the flat scale is multiplied
    // by (1 top-down).
    double m_groundX;
    double m_groundY;
    double m_magnification;
    double m_heading;
    double m_tilt;
    bool m_perspective;
    int m_lift;
    long long m_panX;
    long long m_panY;
    bool m_full;
    bool m_settle;
};

}  // namespace ZQ_Common
