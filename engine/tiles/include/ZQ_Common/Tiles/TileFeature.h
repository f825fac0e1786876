// One decoded map feature: geometry in longitude and latitude, and its tags.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ZQMap.h"
#include "ZQ_Common/Tiles/WorldBox.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// A feature of a vector tile layer, with its geometry already converted to
/// degrees. The bounding box is computed once at load so that display
/// elements can skip the feature with one rectangle test per frame.
class ZQ_TILES_API TileFeature {
public:
    enum Type { Point = 1, Line = 2, Polygon = 3 };
    /// What a tag's value was in the tile: text, a number or a boolean.
    enum ValueKind : unsigned char { Text, Number, Boolean };

    typedef std::vector<ZQ_Common::CZQPointDouble> Path;

    /// The value of tag `key` as text (numbers in their shortest decimal
    /// form, booleans as "true" / "false"), or null when the tag is absent.
    const std::string* Property(const std::string& key) const;
    /// The tag's text, or `fallback` when it is absent.
    std::string PropertyOr(const std::string& key, const std::string& fallback) const;
    /// The tag read as an integer, or `fallback` when absent or not a number.
    int IntProperty(const std::string& key, int fallback) const;
    /// Recomputes `bounds`, `box` and `partBoxes` from `parts`, and
    /// `fillBoxes` from `fills`.
    void ComputeBounds();

    Type type = Point;
    bool hasId = false;
    uint64_t id = 0;
    std::vector<std::pair<std::string, std::string>> properties;
    /// The kind of each property's value, in the same order; a feature
    /// built in memory may leave it empty, and then every value is text.
    std::vector<ValueKind> kinds;
    /// Points: one single-point path per point. Lines: one path per line.
    /// Polygons: the rings as stored, each closed implicitly (last point ≠ first).
    std::vector<Path> parts;
    /// Polygons only: per polygon one path running round the outer ring and
    /// then round each hole, joined at common vertices, so that one even-odd
    /// fill draws the polygon with its holes open.
    std::vector<Path> fills;
    /// Geographic bounding box of all parts (minX = west, minY = south).
    ZQ_Common::CZQRectDouble bounds;
    /// `bounds` in integers, for culling before any double operation.
    WorldBox box;
    /// The integer box of every part, in the order of `parts`: a layer's
    /// feature may hold hundreds of short lines spread over its tile, and a
    /// frame passes over those away from what it draws with four integer
    /// comparisons each.
    std::vector<WorldBox> partBoxes;
    /// The same for every path of `fills`.
    std::vector<WorldBox> fillBoxes;
};

}  // namespace zqmap
