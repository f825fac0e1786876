// How `zqmap view` moves the map: every change of the view in one place.
#pragma once

#include "ViewSettings.h"
#include "ZQMap.h"

namespace zqmap {

/// Turns the user's gestures into the calls a device makes on its map
/// object's view: a drag becomes the scroll of the next Draw (the partial
/// redraw) while the view is top-down, and a move of the centre in
/// perspective, where every frame is drawn in full; zoom, turn, tilt and
/// the switch to perspective change the view's settings and ask for a full
/// frame.
///
/// Scrolls never change the view's centre (the map object only shifts its
/// offset), so before any change that needs a full frame the camera takes
/// the centre the scrolls have carried to the anchor ("settles"): the
/// geographic point whose truncated flat-screen image is exactly the
/// scrolled offset, so that the full frame shows the map where the scrolled
/// frames left it.
///
/// Screen positions are pixels of the picture; in perspective they are
/// taken back through the inverse of the perspective projection, which
/// exists below the horizon.
class ViewCamera {
public:
    ViewCamera(ZQ_Common::CZQMapObject& map, const ViewSettings& start);

    /// The scroll to pass to the next Draw: (0, 0) after the settings were
    /// applied for a full frame.
    void Prepare(int& dx, int& dy);
    /// True when a frame is to be drawn (a change or a scroll is pending).
    bool Pending() const { return m_changed || m_dx != 0 || m_dy != 0; }
    /// Asks for a full frame without changing the view.
    void Redraw() { m_changed = true; }

    /// The finger moved from one picture position to another.
    void Drag(int fromX, int fromY, int toX, int toY);
    /// Zooms by `factor` (2: one zoom level in) keeping the point under
    /// (x, y) where it is; the zoom stays within 0 to 22.
    void ZoomAbout(double x, double y, double factor);
    /// Turns the map clockwise by `degrees`.
    void Turn(double degrees);
    void NorthUp();
    void Perspective(bool on);
    /// Changes the tilt by `degrees`, within 20 to 90.
    void Tilt(double degrees);
    /// Perspective, centred on `at`, the direction `bearing` (degrees
    /// clockwise from north) up.
    void Follow(const ZQ_Common::CZQPointDouble& at, double bearing);

    /// The geographic point under a picture position; false above the horizon.
    bool ScreenToGeo(double x, double y, ZQ_Common::CZQPointDouble& geo) const;
    /// Where a geographic point shows in the last frame; false when it is
    /// behind the viewer in perspective.
    bool GeoToScreen(const ZQ_Common::CZQPointDouble& geo, int& x, int& y) const;
    /// The view shown now, with the centre the scrolls have carried.
    ViewSettings Current() const;

private:
    void Settle();

    ZQ_Common::CZQMapObject& m_map;
    ViewSettings m_v;
    int m_dx = 0, m_dy = 0;       // scroll not drawn yet
    bool m_changed = true;        // the settings are to be applied
    bool m_scrolled = false;      // frames were scrolled since the last full one
};

}  // namespace zqmap
