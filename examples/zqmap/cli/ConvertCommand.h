// zqmap convert: writes an archive (.mbtiles or .pmtiles) from any tile source.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "CommandSupport.h"

namespace zqmap {

/// The options of `convert`.
const std::vector<Option>& ConvertOptions();
/// `zqmap convert SRC DST`: returns the exit status.
int Convert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zqmap
