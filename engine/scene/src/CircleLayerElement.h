// A circle layer: a filled disc at every point.
#pragma once

#include <vector>

#include "StyleLayerElement.h"

namespace zqmap {

/// Draws a disc of `circle-radius` pixels in `circle-color` at every point
/// feature, as a 16-sided Polygon, with a ring of `circle-stroke-width` in
/// `circle-stroke-color`. The polygon's points are made in one buffer kept
/// by the element.
class CircleLayerElement : public StyleLayerElement {
public:
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

protected:
    bool Draws(const TileFeature& f) const override { return f.type == TileFeature::Point; }

private:
    std::vector<ZQ_Common::CZQPointDouble> m_ring;
};

}  // namespace zqmap
