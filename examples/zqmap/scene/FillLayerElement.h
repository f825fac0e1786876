// A fill layer: areas as filled polygons.
#pragma once

#include "StyleLayerElement.h"

namespace zqmap {

/// Draws every polygon of the layer with Polygon, one even-odd ring per
/// polygon with its holes, in `fill-color` at `fill-opacity`, and its rings
/// as one-pixel lines in `fill-outline-color` when the layer sets one.
/// Areas under a pixel across are left out, and after a scroll so is every
/// area whose part on the surface the scroll copy covers.
class FillLayerElement : public StyleLayerElement {
public:
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

protected:
    bool Draws(const TileFeature& f) const override { return f.type == TileFeature::Polygon; }
};

}  // namespace zqmap
