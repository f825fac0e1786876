// The route of a GeoJSON document.
#pragma once

#include <string>
#include <vector>

#include "ZQMap.h"

namespace zqmap {

/// Finds the line in a GeoJSON text: a LineString geometry, a Feature whose
/// geometry is one, or the first such Feature of a FeatureCollection. The
/// JSON is parsed in full (RFC 8259, without a limit on numbers' digits), so
/// a broken document is refused even where its line would be readable.
/// On failure returns nothing and sets `problem` (with the line and column
/// for a syntax error).
class GeoJsonRoute {
public:
    static std::vector<ZQ_Common::CZQPointDouble> Parse(const std::string& text, std::string& problem);
};

}  // namespace zqmap
