// A vector tile decoded into layers of features in degrees.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PixelBuffer.h"
#include "ZQMap.h"
#include "ZQ_Common/Tiles/TileId.h"
#include "ZQ_Common/Tiles/TileLayer.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// The decoded form of one tile: where it came from, its geographic
/// rectangle (without the buffer its features may reach into) and its
/// layers, or for a raster tile its picture.
struct ZQ_TILES_API DecodedTile {
    TileId id;
    /// File path, or "file.mbtiles z/x/y", for messages.
    std::string origin;
    ZQ_Common::CZQRectDouble bounds;
    std::vector<TileLayer> layers;
    /// A raster tile's picture (premultiplied ARGB, RasterDecoder), or null.
    std::shared_ptr<const ZQ_Common::CPixelBuffer> image;

    /// The layer of that name, or null.
    const TileLayer* Layer(const std::string& name) const {
        for (const TileLayer& l : layers)
            if (l.name == name) return &l;
        return nullptr;
    }
};

}  // namespace zqmap
