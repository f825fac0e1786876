// zqmap info: layers, feature counts and bounds of a tile set.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "CommandSupport.h"

namespace zqmap {

/// `zqmap info`: returns the exit status.
int Info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zqmap
