// A route to draw and drive: read from a GeoJSON or GPX file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ZQMap.h"

namespace zqmap {

/// Reads a route, a line of longitude/latitude points in degrees, from a
/// file. The format is told by the first character that is not white space
/// (after a UTF-8 byte-order mark): `{` is GeoJSON (a LineString, a Feature
/// with a LineString geometry, or a FeatureCollection whose first LineString
/// feature is taken), `<` is GPX (the points of the first track, else of the
/// first route). A file that cannot be read or does not parse throws
/// ZqmapError (data) "FILE: reason"; the reason names the place in the file.
///
/// Limits: a route file is a regular file or a character device of at most
/// kMaxBytes (a GeoJSON one at most kMaxGeoJsonBytes: its parser keeps the
/// whole document), with at most kMaxPoints points.
class RouteFile {
public:
    static constexpr uint64_t kMaxBytes = 64u << 20;
    static constexpr uint64_t kMaxGeoJsonBytes = 8u << 20;
    static constexpr size_t kMaxPoints = 1000000;

    static std::vector<ZQ_Common::CZQPointDouble> Read(const std::string& path);
    /// The same from text already read; `name` is used in messages.
    static std::vector<ZQ_Common::CZQPointDouble> Parse(const std::string& text, const std::string& name);
    /// True when some stretch of the route meets the rectangle (minX west, minY south).
    static bool Meets(const std::vector<ZQ_Common::CZQPointDouble>& route, const ZQ_Common::CZQRectDouble& b);
};

}  // namespace zqmap
