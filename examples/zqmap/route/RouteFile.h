// A route to draw and drive: read from a GeoJSON or GPX file.
#pragma once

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
class RouteFile {
public:
    static std::vector<ZQ_Common::CZQPointDouble> Read(const std::string& path);
    /// The same from text already read; `name` is used in messages.
    static std::vector<ZQ_Common::CZQPointDouble> Parse(const std::string& text, const std::string& name);
    /// True when some stretch of the route meets the rectangle (minX west, minY south).
    static bool Meets(const std::vector<ZQ_Common::CZQPointDouble>& route, const ZQ_Common::CZQRectDouble& b);
};

}  // namespace zqmap
