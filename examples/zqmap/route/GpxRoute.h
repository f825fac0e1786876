// The route of a GPX file.
#pragma once

#include <string>
#include <vector>

#include "ZQMap.h"

namespace zqmap {

/// Finds the line in a GPX document: the trkpt points of its first track
/// (all segments, in order), else the rtept points of its first route. Only
/// as much XML is understood as GPX needs: elements, attributes in single or
/// double quotes, comments, CDATA, processing instructions and a DOCTYPE
/// without an internal subset. On failure returns nothing and sets
/// `problem` (with the line where it lies).
class GpxRoute {
public:
    static std::vector<ZQ_Common::CZQPointDouble> Parse(const std::string& text, std::string& problem);
};

}  // namespace zqmap
