// What the current frame can show, worked out once per frame.
#pragma once

#include <vector>

#include "FrameCull.h"
#include "ZQMap.h"
#include "ZQ_Common/Tiles/WorldBox.h"

namespace zqmap {

/// The visible part of the map for one frame, so that display elements can
/// skip a feature with one rectangle test:
/// - the geographic rectangle the screen covers, grown by a margin so that
///   wide lines and symbols at the edge still draw. It is computed from the
///   view's own VpToGp of the screen corners rather than GetViewRect, which
///   limits coordinates to 0 … 180 and so would cull maps west of Greenwich
///   or south of the equator. In perspective mode it is the flat area that
///   the tilted view shows, reaching far above the top of the flat screen;
/// - after a top-down scroll, the pixel rectangle that the map object's
///   scroll copy will overwrite (the whole surface shifted by the scroll,
///   less the exposed strips widened by 10 pixels), so that labels, symbols
///   and dashes, which the top-down renderer draws in full, can be skipped
///   when they lie wholly inside it.
class ViewWindow {
public:
    /// Reads the renderer's view and scroll; call once at the start of a frame.
    void Update(ZQ_Common::CZQMapRender* render);

    ZQ_Common::CZQMapView* View() const { return m_view; }
    bool Mode3D() const { return m_mode3D; }
    /// The frame's Web Mercator zoom (FrameZoom): of the view's scale
    /// top-down, of the ground at the anchor in perspective.
    double Zoom() const { return m_zoom; }
    /// Effective rotation in radians (0 when the view is north-up).
    double Rotation() const { return m_rotation; }
    /// How far, in screen pixels along each axis, the view draws the map
    /// from where its exact centre puts it: the view places the centre on
    /// its anchor pixel after truncating the centre's own pixel, so the
    /// whole map lies up to a pixel off (0, 0 without a view). A layer that
    /// samples the map at (x + lagX, y + lagY) for screen pixel (x, y) draws
    /// it where the exact centre puts it.
    void CentreLag(double& lagX, double& lagY) const;
    const ZQ_Common::CZQRectDouble& GeoRect() const { return m_geo; }
    /// The geographic rectangle of the flat screen itself; in perspective
    /// only its lower two thirds, the near part of the picture, where
    /// symbols along lines stay legible.
    const ZQ_Common::CZQRectDouble& NearRect() const { return m_near; }
    /// True when the geographic box meets the visible rectangle.
    bool Intersects(const ZQ_Common::CZQRectDouble& box) const {
        return box.maxX >= m_geo.minX && box.minX <= m_geo.maxX && box.maxY >= m_geo.minY && box.minY <= m_geo.maxY;
    }
    /// Top-down pixel bounding box of a geographic box under this frame's
    /// transform, grown by `margin` pixels on every side.
    ZQ_Common::CZQRect PixelBox(const ZQ_Common::CZQRectDouble& box, int margin) const;
    /// True when this frame is a top-down scroll.
    bool Scrolled() const { return m_scrolled; }
    /// True when this frame is a scroll and the part of `pixels` on the
    /// surface lies wholly inside what the scroll copy overwrites: drawing
    /// there would be wasted (and nothing off the surface is ever seen).
    bool Covered(const ZQ_Common::CZQRect& pixels) const;
    /// Covered() for every segment of a path, each grown by `margin`: a long
    /// line that crosses the screen away from the exposed strips is skipped
    /// even though its bounding box reaches into them.
    bool PathCovered(const std::vector<ZQ_Common::CZQPointDouble>& path, int margin) const;
    /// Covered() of the geographic box with a margin in pixels.
    bool Covered(const ZQ_Common::CZQRectDouble& box, int margin) const {
        return m_scrolled && Covered(PixelBox(box, margin));
    }
    /// The rectangle the scroll copy overwrites (empty when not scrolled).
    const ZQ_Common::CZQRect& CopyRect() const { return m_copy; }
    /// The integer test of this frame's visible rectangle alone.
    FrameCull Cull() const { return FrameCull(m_viewBox); }
    /// The integer test of the visible rectangle and, after a scroll, of the
    /// uncovered strips grown by `margin` pixels: a box it rejects is one
    /// Covered(box, margin) would skip.
    FrameCull Cull(int margin) const;
    /// After a scroll, the uncovered strips grown by `margin` pixels as
    /// geographic rectangles (at most two); 0 when the frame is not a scroll.
    int StripRects(int margin, ZQ_Common::CZQRectDouble* out) const;
    /// Perspective mode: the top flat-screen row that still shows on screen.
    int FlatTop() const { return m_flatTop; }

    /// Pixels around the screen that still count as visible, for lines and
    /// symbols that reach in from outside.
    static constexpr int kMargin = 48;

private:
    void UpdateFlat();
    void UpdatePerspective();
    void UpdateStrips();

    ZQ_Common::CZQMapView* m_view = nullptr;
    bool m_mode3D = false;
    bool m_scrolled = false;
    double m_zoom = 0;
    double m_rotation = 0;
    int m_flatTop = 0;
    ZQ_Common::CZQRectDouble m_geo;
    ZQ_Common::CZQRectDouble m_near;
    ZQ_Common::CZQRect m_copy{0, 0, -1, -1};
    WorldBox m_viewBox;
    /// After a scroll: the uncovered strips (a pixel beyond them on every
    /// side, for the truncation to pixels), and how far a pixel reaches in
    /// degrees and in integer units, on either axis at any rotation.
    int m_strips = 0;
    ZQ_Common::CZQRectDouble m_stripGeo[2];
    WorldBox m_stripBox[2];
    double m_degreesPerPixel = 0;
    int64_t m_unitsPerPixel = 0;
};

}  // namespace zqmap
