// zqmap style: what a style draws from a tile set.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "CommandSupport.h"

namespace zqmap {

const std::vector<Option>& StyleOptions();
/// Lists each layer of --style with the number of features it matches in
/// --tiles at --zoom, the source layers the style reads that the tiles
/// lack, and every warning (unsupported properties, operators and layer
/// types, missing sprite entries) once with its layer id.
int StyleCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zqmap
