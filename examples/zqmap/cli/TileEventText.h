// The tile store's events in zqmap's words.
#pragma once

#include <string>

#include "ZQ_Common/Tiles/TileEvent.h"

namespace zqmap {

/// One line for the user, without the "zqmap: warning: " prefix: a broken
/// tile as "origin: problem; skipped", a lost feature as "origin: problem",
/// a failed source as its message, the budget passed with the tiles, their
/// size, the budget and the option that raises it (--cache-mb).
std::string TileEventText(const TileEvent& e);

}  // namespace zqmap
