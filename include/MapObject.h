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
///
/// Threads: one re-entrant lock per map. Draw (with every element's
/// Render), Render3D(bool), ReleaseBuffer and the move-to-end form of Above
/// take it, as the platform's maps always did. So do CreateBuffer, Update,
/// AddMapDisplayElement, RemoveMapDisplayElement and both forms of Above:
/// the lock is re-entrant and uncontended in the usual single-thread host,
/// so it costs next to nothing, and it lets a host's input thread change the
/// element sequence or the buffers while its drawing thread is inside Draw
/// (an element's own Render may still call them: the lock is re-entrant).
/// The getters (MapView, MapRender, Render3D(), GetGraphics) do not lock:
/// what they return may change as soon as another thread draws or switches.
/// The view's setters are the view's own and take no lock; call them from
/// the drawing thread, or between frames.
///
/// Draw tests the view's IsDiffrentMode() after taking the lock, so a
/// Render3D(bool) on another thread never races with it.
class ZQ_MAP_API CZQMapObject {
public:
    CZQMapObject(unsigned int width, unsigned int height);
    /// A copy builds its own view, renderers, surfaces (white) and lock from
    /// the source's size, takes over the source's view settings (a copy of
    /// every field) and its choice of renderer, and the source's element
    /// pointers in order; it never shares an owned part. Assignment to itself
    /// changes nothing; otherwise it rebuilds the target the same way.
    CZQMapObject(const CZQMapObject& other);
    CZQMapObject& operator=(const CZQMapObject& other);
    ~CZQMapObject();

    CZQMapView* MapView() const;
    CZQMapRender* MapRender() const;
    void Render3D(bool on);
    bool Render3D();
    /// The last finished frame; null after ReleaseBuffer.
    CGraphics* GetGraphics();
    void CreateBuffer();
    void ReleaseBuffer();
    /// Rebuilds the view's transform without drawing.
    void Update(int dx, int dy);
    /// One frame; (dx, dy) is the scroll since the previous frame.
    void Draw(int dx, int dy, unsigned long colour);

    void AddMapDisplayElement(CZQDisplayElementBase* element);
    void RemoveMapDisplayElement(CZQDisplayElementBase* element);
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
};

}  // namespace ZQ_Common
