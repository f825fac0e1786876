// The --route option of the commands that draw a map.
#pragma once

#include <ostream>
#include <vector>

#include "CommandSupport.h"

namespace zqmap {

extern const Option kRoute;

/// The route of --route, read (a data error when it does not parse) and
/// checked against the bounds the source states or its tiles cover: a
/// route that never meets them gets a warning line, and the map draws all
/// the same. Empty without --route.
std::vector<ZQ_Common::CZQPointDouble> LoadRoute(const CommandLine& cl, const TileStore& store, std::ostream& err);

}  // namespace zqmap
