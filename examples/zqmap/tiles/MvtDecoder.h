// Decodes Mapbox Vector Tiles (version 2, and the older version 1).
#pragma once

#include <string>

#include "DecodedTile.h"
#include "TileId.h"

namespace zqmap {

/// Turns the bytes of one uncompressed vector tile into layers of features
/// whose coordinates are longitude and latitude (inverse Web Mercator of the
/// tile's z/x/y). The protobuf wire format is read with protozero.
///
/// Every defect a tile can carry is reported, never trusted: malformed or
/// truncated varints and fields, known fields with the wrong wire type,
/// geometry commands whose parameters run past the geometry, unknown
/// commands, lines with fewer than 2 points, polygon rings with fewer than
/// 3 points or without ClosePath, tag indexes outside the layer's keys or
/// values, layers without a name, with extent 0 or an unknown version, two
/// layers of one name, and non-empty data that holds no layer at all (a file
/// that is no tile). Features of geometry type UNKNOWN, and features without
/// geometry, are skipped as the format allows. Rings of zero area are dropped.
class MvtDecoder {
public:
    /// Decodes `bytes` as tile `id`. On success fills `tile` (its id, bounds
    /// and layers; `origin` is left alone) and returns true. On failure
    /// returns false with a one-line description of the first defect in
    /// `error`, naming the layer and feature where it lies.
    static bool Decode(const std::string& bytes, const TileId& id, DecodedTile& tile, std::string& error);
};

}  // namespace zqmap
