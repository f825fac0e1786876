// zqmap demo: the main pictures of the sample.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "CommandSupport.h"

namespace zqmap {

/// `zqmap demo`: returns the exit status.
int Demo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zqmap
