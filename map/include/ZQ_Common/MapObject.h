// The map a host holds: view, surfaces, renderers and the display elements.
#pragma once

#include <list>

#include "CriticalSection.h"
#include "Graphics.h"
#include "ZQMapExport.h"

namespace ZQ_Common {

class CZQDisplayElementBase;
class CZQMapRender;
class CZQMapView;

/// One map for a picture of a fixed pixel size. Draw(dx, dy, colour)
/// produces a frame: clear, rebuild the view, render every element in
/// order, reuse the previous frame after a pure top-down scroll, and
/// exchange the surfaces; the host then takes the frame from GetGraphics().
/// The map owns its view, both renderers, both surfaces and its lock; it
/// only points at the display elements, which stay the host's.
///
/// Threads: one re-entrant lock per map. Draw (with every element's
/// Render), Render3D(bool), ReleaseBuffer and the move-to-end form of Above
/// take it, and so do CreateBuffer, Update, AddMapDisplayElement,
/// RemoveMapDisplayElement and the exchange form of Above: uncontended in
/// the usual single-thread host it costs next to nothing, and it lets an
/// input thread change the sequence, the buffers or the mode while the
/// drawing thread is inside Draw.
/// The getters (MapView, MapRender, Render3D(), GetGraphics) do not lock:
/// what they return may change as soon as another thread draws, switches or
/// releases the buffers, and the surface GetGraphics() returned is destroyed
/// by ReleaseBuffer. The view's setters are the view's own and take no
/// lock; call them from the drawing thread, or between frames.
/// Draw tests the view's IsDiffrentMode() after taking the lock, so a
/// Render3D(bool) on another thread never races with it.
///
/// A scroll reuses the previous frame only when that frame was drawn
/// top-down into a surface that still holds it: the first frame after a
/// perspective frame and the first after CreateBuffer are drawn in full
/// (no cut, no scroll copy), so the perspective picture or a blank surface
/// never shows through the kept part. The view still moves by that frame's
/// scroll, so the picture goes on from where the host's scrolls left it.
///
/// An element's Render must not change the sequence of the map that is
/// drawing it (Add, Remove, Above): Draw is walking that sequence, and the
/// lock being re-entrant does not make the change safe for the walk.
///
/// Failures: an allocation failure of a part propagates from the
/// constructor, a copy or CreateBuffer with nothing leaked (after a failed
/// CreateBuffer the map has no surfaces, as after ReleaseBuffer), and a map
/// whose assignment fails keeps its former parts, elements and frame. A
/// Draw that throws (std::bad_alloc from a renderer or an element, or an
/// element's own exception) propagates it with the map as before the call:
/// the last finished frame stays in GetGraphics() and the view's transform
/// is put back, so calling the same Draw again draws the frame the failed
/// one would have drawn. A map whose surfaces cannot be made says so: the
/// constructor, a copy and CreateBuffer throw std::length_error for a side
/// past 32767 pixels (the drawing library's limit) and std::bad_alloc for
/// surfaces memory cannot hold. A map with a side of 0 is valid and empty:
/// its frames show nothing.
///
/// A copy (construction or assignment) reads the source without its lock:
/// it must not overlap a Draw, or any other operation, on the source.
/// ReleaseBuffer also unbinds both renderers (null), so drawing through
/// MapRender() before CreateBuffer does nothing instead of writing into a
/// destroyed surface.
class ZQ_MAP_API CZQMapObject {
public:
    CZQMapObject(unsigned int width, unsigned int height);
    /// A copy builds its own view, renderers, surfaces (white) and lock from
    /// the source's size, takes over the source's view settings (a copy of
    /// every field) and its choice of renderer, and the source's element
    /// pointers in order; it never shares an owned part. Its front surface
    /// receives a copy of the source's last frame (white when the source has
    /// released its surfaces), so GetGraphics() and the next frame, which a
    /// scroll builds from it, match the source's. The copy always has
    /// surfaces, and its renderers' offsets start at (0, 0). Assignment to
    /// itself changes nothing; otherwise it rebuilds the target the same way.
    CZQMapObject(const CZQMapObject& other);
    CZQMapObject& operator=(const CZQMapObject& other);
    ~CZQMapObject();

    /// The view, as the current renderer sees it.
    CZQMapView* MapView() const;
    /// The current renderer: the top-down one, or the perspective one after
    /// Render3D(true).
    CZQMapRender* MapRender() const;
    /// Sets the view's perspective mode and makes the matching renderer
    /// current. Perspective frames are always drawn in full. The first
    /// top-down frame after a perspective frame is drawn in full too, never
    /// reusing the perspective picture; a scroll given to it still moves the
    /// view (see Draw).
    void Render3D(bool on);
    /// Whether the view is in perspective mode.
    bool Render3D();
    /// The last finished frame; null after ReleaseBuffer.
    CGraphics* GetGraphics();
    /// Creates both surfaces (white, the map's size) when they are absent and
    /// binds both renderers to the new back surface.
    void CreateBuffer();
    /// Destroys both surfaces; Draw then does nothing until CreateBuffer.
    void ReleaseBuffer();
    /// Rebuilds the view's transform without drawing.
    void Update(int dx, int dy);
    /// One frame; (dx, dy) is the scroll since the previous frame: the
    /// previous pixel (x, y) belongs at (x + dx, y + dy). Taken as (0, 0) in
    /// perspective mode and after a change the view records (the view is then
    /// rebuilt). Otherwise the view moves by the scroll, and the previous
    /// frame, when it is a top-down frame still held, is copied over all but
    /// the uncovered strips widened by 10 pixels while the renderer draws
    /// only into those strips; without such a frame (the first after
    /// CreateBuffer or after a perspective frame) everything is drawn, with
    /// no cut and no copy. colour is the background.
    void Draw(int dx, int dy, unsigned long colour);

    /// Appends the element on top; an element added twice renders twice.
    /// A null element is ignored (as in RemoveMapDisplayElement and Above).
    void AddMapDisplayElement(CZQDisplayElementBase* element);
    /// Takes out the first occurrence of the element; the element lives on.
    void RemoveMapDisplayElement(CZQDisplayElementBase* element);
    /// Places the first occurrence of element at position, counted from the
    /// start (0 = lowest): at or past the end it moves to the top with the
    /// others keeping their order; otherwise it exchanges places with the
    /// element standing there (position ≤ 0 means the first place). An
    /// element not in the sequence changes nothing.
    void Above(CZQDisplayElementBase* element, int position);

private:
    void CopyStateFrom(const CZQMapObject& other);
    void ScrollCopy(int dx, int dy);

    std::list<CZQDisplayElementBase*> m_elements;
    CZQMapView* m_view;
    CZQMapRender* m_render;
    CZQMapRender* m_render2D;
    CZQMapRender* m_render3D;
    CGraphics* m_backGraphics;
    CGraphics* m_frontGraphics;
    unsigned int m_width;
    unsigned int m_height;
    CRITICAL_SECTION m_lock;
    // The front surface holds a top-down frame that a scroll may reuse.
    bool m_frontReusable = false;
};

}  // namespace ZQ_Common
