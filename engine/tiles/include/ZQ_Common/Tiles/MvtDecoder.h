// Decodes Mapbox Vector Tiles (version 2, and the older version 1).
#pragma once

#include <string>
#include <vector>

#include "ZQ_Common/Tiles/DecodedTile.h"
#include "ZQ_Common/Tiles/TileId.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// Turns the bytes of one uncompressed vector tile into layers of features
/// whose coordinates are longitude and latitude (inverse Web Mercator of the
/// tile's z/x/y). The protobuf wire format is read with protozero.
///
/// Every defect a tile can carry is reported, never trusted. A defect inside
/// one feature (a field of the wrong wire type or cut short, an odd number of
/// tag indexes or one outside the layer's keys or values, an unknown geometry
/// type, geometry commands whose parameters run past the geometry, unknown
/// commands, lines with fewer than 2 points, polygon rings with fewer than 3
/// points or without ClosePath) loses that feature only; a second layer of a
/// name already seen loses that layer only. Each loss is a warning naming
/// layer and feature. Defects that leave the tile unreadable refuse the whole
/// tile: malformed or truncated varints and fields of the tile or a layer,
/// known fields with the wrong wire type there, layers without a name, with
/// extent 0 or an unknown version, and non-empty data that holds no layer at
/// all (a file that is no tile). Features of geometry type UNKNOWN, and
/// features without geometry, are skipped silently as the format allows.
/// Rings of zero area are dropped.
class ZQ_TILES_API MvtDecoder {
public:
    /// Decodes `bytes` as tile `id`. On success fills `tile` (its id, bounds
    /// and layers; `origin` is left alone), appends one line per feature or
    /// layer left out to `warnings` when given ("layer 'road': feature 3:
    /// odd number of tag indexes; feature left out") and returns true. On
    /// failure returns false with a one-line description of the fatal defect
    /// in `error`, naming the layer where it lies, and adds no warning. An
    /// allocation failure propagates as std::bad_alloc with `tile`'s layers
    /// emptied and no warning added.
    static bool Decode(const std::string& bytes, const TileId& id, DecodedTile& tile, std::string& error,
                       std::vector<std::string>* warnings = nullptr);
};

}  // namespace zqmap
