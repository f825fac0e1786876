#include "MapObject.h"

#include "../render/RenderCommon.h"
#include "DisplayElementBase.h"
#include "MapRender.h"
#include "MapRender2D.h"
#include "MapRender3D.h"
#include "MapView.h"
#include "ZQTrunc.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace ZQ_Common {

namespace {

// Holding the lock as a unique_ptr releases it on every way out of a scope,
// an exception from an element's Render included.
using LockHold = std::unique_ptr<CRITICAL_SECTION, void (*)(CRITICAL_SECTION*)>;

LockHold Hold(CRITICAL_SECTION* cs) {
    EnterCriticalSection(cs);
    return LockHold(cs, &LeaveCriticalSection);
}

// The back surface, then the front surface, are created; the front one,
// then the back one, filled with white. Both or neither: an allocation
// failure frees the first before it propagates.
// A map whose surfaces cannot be made says so rather than drawing nothing:
// a side past the drawing library's limit is std::length_error, a surface
// that memory cannot hold std::bad_alloc. A map with a side of 0 is empty
// by request and draws nothing.
void MakeSurfaces(unsigned int width, unsigned int height, CGraphics*& back, CGraphics*& front) {
    const unsigned int kMaxSide = 32767;
    if (width > kMaxSide || height > kMaxSide)
        throw std::length_error("CZQMapObject: a " + std::to_string(width) + " x " + std::to_string(height) +
                                " map is larger than a surface can be (" + std::to_string(kMaxSide) +
                                " pixels a side)");
    std::unique_ptr<CGraphics> b(new CGraphics());
    std::unique_ptr<CGraphics> f(new CGraphics());
    const bool made = f->Initialize(static_cast<int>(width), static_cast<int>(height), 0xFFFFFF) &&
                      b->Initialize(static_cast<int>(width), static_cast<int>(height), 0xFFFFFF);
    if (!made && width > 0 && height > 0) throw std::bad_alloc();
    back = b.release();
    front = f.release();
}

}  // namespace

CZQMapObject::CZQMapObject(unsigned int width, unsigned int height)
    : m_view(nullptr),
      m_render(nullptr),
      m_render2D(nullptr),
      m_render3D(nullptr),
      m_backGraphics(nullptr),
      m_frontGraphics(nullptr),
      m_width(width),
      m_height(height) {
    // Every part is held by a unique_ptr until all exist, so a failed
    // allocation leaves nothing behind.
    CGraphics* back = nullptr;
    CGraphics* front = nullptr;
    MakeSurfaces(width, height, back, front);
    std::unique_ptr<CGraphics> backHold(back);
    std::unique_ptr<CGraphics> frontHold(front);
    std::unique_ptr<CZQMapView> view(new CZQMapView(width, height));
    std::unique_ptr<CZQMapRender> render2D(new CZQMapRender2D(width, height, view.get()));
    std::unique_ptr<CZQMapRender> render3D(new CZQMapRender3D(width, height, view.get()));
    m_backGraphics = backHold.release();
    m_frontGraphics = frontHold.release();
    m_view = view.release();
    m_render2D = render2D.release();
    m_render3D = render3D.release();
    m_render = m_render2D;
    m_render2D->Graphics(m_backGraphics);
    m_render3D->Graphics(m_backGraphics);
    InitializeCriticalSection(&m_lock);
}

CZQMapObject::CZQMapObject(const CZQMapObject& other) : CZQMapObject(other.m_width, other.m_height) {
    CopyStateFrom(other);
}

CZQMapObject& CZQMapObject::operator=(const CZQMapObject& other) {
    if (this == &other) return *this;
    LockHold hold = Hold(&m_lock);
    // Build the whole new map first, the element list included, so that an
    // allocation failure leaves this map as it was; then exchange parts
    // (nothing of that allocates) and the old parts leave with `fresh`.
    CZQMapObject fresh(other);
    std::swap(m_view, fresh.m_view);
    std::swap(m_render2D, fresh.m_render2D);
    std::swap(m_render3D, fresh.m_render3D);
    std::swap(m_backGraphics, fresh.m_backGraphics);
    std::swap(m_frontGraphics, fresh.m_frontGraphics);
    m_elements.swap(fresh.m_elements);
    m_render = other.m_render == other.m_render3D ? m_render3D : m_render2D;
    m_width = other.m_width;
    m_height = other.m_height;
    m_frontReusable = fresh.m_frontReusable;
    return *this;
}

void CZQMapObject::CopyStateFrom(const CZQMapObject& other) {
    // The source is read without its lock: copying must not overlap the
    // source's use on another thread, as with every unlocked operation.
    m_elements = other.m_elements;
    *m_view = *other.m_view;
    m_render = other.m_render == other.m_render3D ? m_render3D : m_render2D;
    // The source's last frame, so that the copy's next frame (a scroll
    // reuses it) and GetGraphics() match the source's.
    if (other.m_frontGraphics != nullptr) *m_frontGraphics = *other.m_frontGraphics;
    m_frontReusable = other.m_frontGraphics != nullptr && other.m_frontReusable;
}

CZQMapObject::~CZQMapObject() {
    DeleteCriticalSection(&m_lock);
    delete m_render2D;
    delete m_render3D;
    delete m_view;
    delete m_frontGraphics;
    delete m_backGraphics;
}

CZQMapView* CZQMapObject::MapView() const { return m_render->MapView(); }

CZQMapRender* CZQMapObject::MapRender() const { return m_render; }

void CZQMapObject::Render3D(bool on) {
    LockHold hold = Hold(&m_lock);
    m_render->Mode3D(on);
    m_render = on ? m_render3D : m_render2D;
}

bool CZQMapObject::Render3D() { return m_render->Mode3D(); }

CGraphics* CZQMapObject::GetGraphics() { return m_frontGraphics; }

void CZQMapObject::CreateBuffer() {
    LockHold hold = Hold(&m_lock);
    if (m_backGraphics != nullptr) return;
    MakeSurfaces(m_width, m_height, m_backGraphics, m_frontGraphics);
    m_render2D->Graphics(m_backGraphics);
    m_render3D->Graphics(m_backGraphics);
    m_frontReusable = false;
}

void CZQMapObject::ReleaseBuffer() {
    LockHold hold = Hold(&m_lock);
    delete m_frontGraphics;
    m_frontGraphics = nullptr;
    delete m_backGraphics;
    m_backGraphics = nullptr;
    // A renderer left bound to a destroyed surface would write into freed
    // memory if drawn through before CreateBuffer; unbound, it fails at once.
    m_render2D->Graphics(nullptr);
    m_render3D->Graphics(nullptr);
}

void CZQMapObject::Update(int dx, int dy) {
    LockHold hold = Hold(&m_lock);
    CZQMapView* view = m_render->MapView();
    if (view->IsDiffrentMode()) dx = dy = 0;
    view->UpdateMatrix(dx, dy);
}

void CZQMapObject::Draw(int dx, int dy, unsigned long colour) {
    LockHold hold = Hold(&m_lock);
    // The mode test is made under the lock: Render3D(bool) changes the
    // view's mode under it from another thread. The frame is the same.
    CZQMapView* view = m_render->MapView();
    if (view->IsDiffrentMode()) dx = dy = 0;
    if (m_backGraphics == nullptr) return;
    // A scroll reuses the previous frame, so that frame must be a top-down
    // one: after a perspective frame, or after CreateBuffer made new white
    // surfaces, copying it would paste the wrong picture into the kept part.
    // Such a frame is drawn in full, with no cut and no copy, but the view
    // still follows the scroll: the picture moves on by (dx, dy) as it would
    // have with the copy, instead of jumping back to where the view's
    // transform was last rebuilt.
    const bool reuse = m_frontReusable && (dx != 0 || dy != 0);
    m_backGraphics->ClearColor(colour);
    m_render->Graphics(m_backGraphics);
    // A frame that fails (an element or a renderer throws: std::bad_alloc
    // among others) leaves the map as it was: the view's transform is put
    // back and the last frame stays in front, so the same Draw again draws
    // the frame this one would have, the scroll counted once. The view is
    // a plain value; keeping a copy allocates nothing.
    const CZQMapView before = *view;
    try {
        view->UpdateMatrix(dx, dy);
        if (reuse)
            m_render->SetCutType(dx, dy);
        else
            m_render->SetCutType(0, 0);
        for (CZQDisplayElementBase* element : m_elements) element->Render(m_render, nullptr);
        if (reuse) ScrollCopy(dx, dy);
    } catch (...) {
        *view = before;
        throw;
    }
    std::swap(m_backGraphics, m_frontGraphics);
    m_frontReusable = !view->GetMode();
}

void CZQMapObject::ScrollCopy(int dx, int dy) {
    CZQRect surface = m_backGraphics->GetRect();
    CZQRect d = surface;
    CZQRect s = d;
    const int margin = render::kScrollCopyMargin;
    const int sx = dx > 0 ? margin : (dx < 0 ? -margin : 0);
    const int sy = dy > 0 ? margin : (dy < 0 ? -margin : 0);
    // Saturated in 64 bits: long is 32 bits on some targets.
    d.Move(ZQClamp32(static_cast<int64_t>(dx) + sx), ZQClamp32(static_cast<int64_t>(dy) + sy));
    // The source's left (top) edge in 64 bits: −dx overflows for INT32_MIN.
    // Such a scroll leaves D empty, so the saturated edge is never used.
    if (sx > 0) {
        s.left = s.left + sx;
    } else {
        s.right = s.right + sx;
        s.left = ZQClamp32(static_cast<int64_t>(s.left) - dx);
    }
    if (sy > 0) {
        s.top = s.top + sy;
    } else {
        s.bottom = s.bottom + sy;
        s.top = ZQClamp32(static_cast<int64_t>(s.top) - dy);
    }
    if (!CZQRect::Intersect(&d, &d, &surface)) return;
    m_backGraphics->DrawImage(&d, m_frontGraphics, &s, nullptr);
}

void CZQMapObject::AddMapDisplayElement(CZQDisplayElementBase* element) {
    // A null element would only fail at the next Draw, far from the mistake.
    if (element == nullptr) return;
    LockHold hold = Hold(&m_lock);
    m_elements.push_back(element);
}

void CZQMapObject::RemoveMapDisplayElement(CZQDisplayElementBase* element) {
    if (element == nullptr) return;
    LockHold hold = Hold(&m_lock);
    for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
        if (*it == element) {
            m_elements.erase(it);
            return;
        }
    }
}

void CZQMapObject::Above(CZQDisplayElementBase* element, int position) {
    if (element == nullptr) return;
    LockHold hold = Hold(&m_lock);
    auto found = m_elements.begin();
    while (found != m_elements.end() && *found != element) ++found;
    if (found == m_elements.end()) return;
    auto target = m_elements.begin();
    for (int i = 0; i < position && target != m_elements.end(); ++i) ++target;
    if (target == m_elements.end()) {
        m_elements.erase(found);
        m_elements.push_back(element);
        return;
    }
    std::swap(*found, *target);
}

}  // namespace ZQ_Common
