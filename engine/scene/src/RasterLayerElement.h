// A raster layer: the pictures of a raster source's tiles.
#pragma once

#include <vector>

#include "PixelBuffer.h"
#include "StyleLayerElement.h"

namespace zqmap {

/// Draws the picture of every frame tile of the layer's raster source,
/// resampled (bilinear, at pixel centres) through the view's inverse
/// transform, so that it follows the map's scale and rotation, with the
/// raster paint properties: `raster-hue-rotate` (about the grey axis),
/// `raster-saturation`, `raster-contrast`, `raster-brightness-min` and
/// `-max`, then `raster-opacity`. `raster-fade-duration` is ignored: a
/// frame shows what is loaded. Not drawn in perspective, nor at a zoom whose
/// tiles would lie below the source's `minzoom` (the source holds none).
class RasterLayerElement : public StyleLayerElement {
public:
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

private:
    /// True when the frame's tiles for the style's `zoom` lie below the
    /// layer's source's minzoom.
    bool BelowMinZoom(double zoom) const;
    /// The tile's part of the frame, reused from tile to tile.
    ZQ_Common::CPixelBuffer m_block;
};

}  // namespace zqmap
