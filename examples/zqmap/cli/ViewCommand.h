// zqmap view: the map in a window, or on a framebuffer, driven by hand.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "CommandSupport.h"

namespace zqmap {

/// The options of `view`.
const std::vector<Option>& ViewOptions();
/// `zqmap view`: returns the exit status.
int ViewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zqmap
