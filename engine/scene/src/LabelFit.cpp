#include "LabelFit.h"

#include <cmath>
#include <cstdint>

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRect;

void LabelFit::BeginFrame(ZQ_Common::CZQMapRender* render) {
    const tagPOINT move = render->MoveDirection();
    tagPOINT& offset = m_sinceFull[render];
    if (render->Mode3D() || (move.x == 0 && move.y == 0)) {
        offset = tagPOINT{0, 0};
        return;
    }
    // The map object copies the old picture shifted by the scroll. Kept in
    // the int32 range: a screen moved that far shows none of its labels.
    offset.x = ZQ_Common::ZQClamp32(static_cast<int64_t>(offset.x) + move.x);
    offset.y = ZQ_Common::ZQClamp32(static_cast<int64_t>(offset.y) + move.y);
}

CZQRect LabelFit::TopDownScreen(ZQ_Common::CZQMapRender* render) const {
    if (!m_fitIn.IsEmpty()) return m_fitIn;
    ZQ_Common::CZQMapView* view = render->MapView();
    const int64_t w = view->Width(), h = view->Height();
    const auto it = m_sinceFull.find(render);
    const tagPOINT offset = it == m_sinceFull.end() ? tagPOINT{0, 0} : it->second;
    return CZQRect(ZQ_Common::ZQClamp32(offset.x), ZQ_Common::ZQClamp32(offset.y),
                   ZQ_Common::ZQClamp32(offset.x + w - 1), ZQ_Common::ZQClamp32(offset.y + h - 1));
}

bool LabelFit::FitsTopDown(ZQ_Common::CZQMapRender* render, const std::vector<CZQPointDouble>& path, int reach) const {
    return PathInside(render->MapView(), path, reach, TopDownScreen(render));
}

bool LabelFit::FitsTopDown(ZQ_Common::CZQMapRender* render, const CZQRect& box) const {
    const CZQRect screen = TopDownScreen(render);
    return !screen.IsEmpty() && box.left >= screen.left && box.right <= screen.right && box.top >= screen.top &&
           box.bottom <= screen.bottom;
}

bool LabelFit::PathInside(ZQ_Common::CZQMapView* view, const std::vector<CZQPointDouble>& path, int reach,
                          const CZQRect& area) {
    if (path.empty() || area.IsEmpty()) return false;
    for (const CZQPointDouble& g : path) {
        const tagPOINT p = view->GpToVp(g);
        if (static_cast<int64_t>(p.x) - reach < area.left || static_cast<int64_t>(p.x) + reach > area.right ||
            static_cast<int64_t>(p.y) - reach < area.top || static_cast<int64_t>(p.y) + reach > area.bottom)
            return false;
    }
    return true;
}

bool LabelFit::FitsPerspective(const std::vector<LabelPlacer::Box>& boxes, int width, int height) {
    for (const LabelPlacer::Box& b : boxes)
        if (!(b.x0 >= 0 && b.x1 <= width - 1 && b.y0 >= kTopCutRow && b.y1 <= height - 1)) return false;
    return !boxes.empty();
}

bool LabelFit::GroundPoint(ZQ_Common::CZQMapView* view, double x, double y, CZQPointDouble& geo) {
    CZQPointDouble flat;
    if (!view->View3DTo2D(CZQPointDouble(x, y), flat)) return false;
    geo = view->VpToGp(flat);
    return std::isfinite(geo.x) && std::isfinite(geo.y);
}

}  // namespace zqmap
