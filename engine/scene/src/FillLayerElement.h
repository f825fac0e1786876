// A fill layer: areas as filled polygons.
#pragma once

#include <set>
#include <string>

#include "StyleLayerElement.h"

namespace zqmap {

/// Draws every polygon of the layer with Polygon, one even-odd ring per
/// polygon with its holes, in `fill-color` at `fill-opacity`, and, once every
/// area is filled, their rings (each tile's own stretch) as one-pixel lines
/// in `fill-outline-color` when the layer sets one. A
/// `fill-pattern` is the sprite's icon repeated across the area in place of
/// the colour (PatternPolygon, at `fill-opacity`), at the sheet's pixel
/// ratio, laid from the tile pyramid's origin so that neighbouring areas
/// and tiles continue one another's pattern (in perspective the renderer
/// draws its mean colour); a pattern the sprite lacks leaves the area
/// unpainted (one warning per image, naming it). `fill-translate` moves the
/// areas by pixels of the flat picture, with the map or, with the
/// `viewport` anchor, along the screen's axes.
/// Areas under a pixel across are left out, and after a scroll so is every
/// area whose part on the surface the scroll copy covers.
///
/// Tiles repeat the edges of their neighbours' polygons in their buffers,
/// which opaque fills hide; a translucent layer (fill-opacity, a pattern, a
/// colour with alpha) would show the overlap as a band along every tile
/// seam, so its polygons are cut to their own tile's rectangle once, at Bind.
class FillLayerElement : public StyleLayerElement {
public:
    void Bind(MapScene& scene, const zqstyle::StyleLayer& layer) override;
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

protected:
    bool Draws(const TileFeature& f) const override { return f.type == TileFeature::Polygon; }

private:
    /// Draws the outlines the frame's areas asked for (m_outlines), moved
    /// by fill-translate's geographic offset.
    void DrawOutlines(ZQ_Common::CZQMapRender* render, double moveX, double moveY);
    /// Warns, once per image, that the sprite lacks it.
    void MissingPattern(const std::string& name);
    std::set<std::string> m_missing;
    /// [ref][feature] → the feature's fill paths cut to its tile (translucent layers only).
    std::vector<std::vector<std::vector<TileFeature::Path>>> m_cut;
    /// An area's outline to draw once every area of the frame is filled.
    struct Outline {
        const TileFeature* feature;
        size_t ref;
        unsigned long colour;
    };
    std::vector<Outline> m_outlines;
    /// A stretch of an outline drawn as one line, reused.
    TileFeature::Path m_run;
    /// A ring moved by fill-translate, reused from feature to feature.
    TileFeature::Path m_moved;
    /// A ring with its far vertices left out (DistanceDetail::Simplify).
    TileFeature::Path m_simplified;
};

}  // namespace zqmap
