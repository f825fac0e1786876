// A circle layer: a filled disc at every point.
#pragma once

#include <vector>

#include "StyleLayerElement.h"

namespace zqmap {

/// Draws a disc of `circle-radius` pixels in `circle-color` at every point
/// of its features (a point's, and every vertex of a line or an area, as
/// the reference draws them), and outside it a ring `circle-stroke-width` wide in
/// `circle-stroke-color` at `circle-stroke-opacity` (both at
/// `circle-opacity`), as Polygons with enough sides that none shows.
/// `circle-blur` fades the circle out over that fraction of its outer radius
/// (and turns the fill into the stroke over as much), drawn as rings of a
/// pixel or so in the mix at their middle;
/// `circle-translate` moves the circles by pixels of the flat picture with
/// the map or, with the `viewport` anchor, along the screen's axes. The
/// polygons' points are made in one buffer kept by the element.
class CircleLayerElement : public StyleLayerElement {
public:
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

private:
    /// Fills the ring between the two radii (pixels; inner 0: the disc) round `at`.
    void Annulus(ZQ_Common::CZQMapRender* render, const ZQ_Common::CZQPointDouble& at, double inner, double outer,
                 int sides, unsigned long colour);

    std::vector<ZQ_Common::CZQPointDouble> m_ring;
    /// The radii between which the rings of one circle are filled.
    std::vector<double> m_radii;
};

}  // namespace zqmap
