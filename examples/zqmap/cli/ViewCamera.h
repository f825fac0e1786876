// How `zqmap view` moves the map: every change of the view in one place.
#pragma once

#include "ViewSettings.h"
#include "ZQMap.h"

namespace zqmap {

/// Turns the user's gestures into calls on the map's camera
/// (CZQMapCamera), which keeps the view's exact centre across scrolls and
/// tells the map which frame to draw: a drag is the scroll of the next
/// Draw (the partial redraw) while the view is top-down, and a move of the
/// ground under the finger in perspective, where every frame is drawn in
/// full; zoom, turn, tilt and the switch to perspective ask for a full
/// frame. The end of a drag settles the picture: one full frame of exactly
/// the scrolled view, which removes the seams the strips leave.
///
/// Screen positions are pixels of the picture; in perspective they are
/// taken back through the view's inverse projection, which exists below the
/// horizon.
class ViewCamera {
public:
    ViewCamera(ZQ_Common::CZQMapObject& map, const ViewSettings& start);

    /// True when a frame is to be drawn.
    bool Pending() const { return m_pending; }
    /// True when the frame waiting is a top-down scroll, nothing else.
    bool ScrollOnly() const { return m_pending && !m_full && !m_camera.Tilted(); }
    /// Draws the frame waiting, if any (see CZQMapCamera::Draw).
    bool Draw(unsigned long background);
    /// Asks for a full frame of the view as it stands.
    void Redraw();

    /// The finger moved from one picture position to another.
    void Drag(int fromX, int fromY, int toX, int toY);
    /// The finger lifted after a drag.
    void EndDrag() { Redraw(); }
    /// Zooms by `factor` (2: one zoom level in) keeping the point under
    /// (x, y) where it is; the zoom stays within 0 to 22.
    void ZoomAbout(double x, double y, double factor);
    /// Turns the map clockwise by `degrees`.
    void Turn(double degrees);
    void NorthUp();
    void Perspective(bool on);
    bool Perspective() const { return m_camera.Perspective(); }
    /// True while the picture is tilted (in perspective below 90 degrees,
    /// where the camera draws the top-down picture).
    bool Tilted() const { return m_camera.Tilted(); }
    /// Changes the tilt by `degrees`, within 20 to 90.
    void Tilt(double degrees);
    /// Perspective, centred on `at`, the direction `bearing` (degrees
    /// clockwise from north) up.
    void Follow(const ZQ_Common::CZQPointDouble& at, double bearing);

    /// The geographic point under a picture position; false where the
    /// picture shows no ground (the sky in perspective), `why` saying which.
    bool ScreenToGeo(double x, double y, ZQ_Common::CZQPointDouble& geo, ZQ_Common::CZQMapCamera::NoGround& why) const;
    /// The pixel a geographic point shows in (the camera's ScreenAt); false
    /// when it is behind the viewer in perspective.
    bool GeoToScreen(const ZQ_Common::CZQPointDouble& geo, int& x, int& y) const;
    /// The view shown now, in zqmap's terms; when no frame is waiting, with
    /// the centre that draws the frame on screen to the pixel.
    ViewSettings Current() const;

private:
    void Changed();

    ZQ_Common::CZQMapObject& m_map;
    ZQ_Common::CZQMapCamera m_camera;
    bool m_pending = true;  // the first frame
    bool m_full = true;     // what is waiting is more than a scroll
};

}  // namespace zqmap
