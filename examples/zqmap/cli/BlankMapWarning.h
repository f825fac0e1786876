// Why a picture comes out blank, said once.
#pragma once

#include <ostream>
#include <set>
#include <string>

#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Tiles/TileStore.h"

namespace zqmap {

/// A picture with nothing but the background is a mistake the user should
/// hear about: the view lies where the data has no tile (a --center outside
/// it), or the tiles hold none of the source layers the style draws (a
/// style made for other data). One object says each once, so a command
/// that draws many frames warns once.
class BlankMapWarning {
public:
    /// Checks the frame the store served last (call it after drawing) and
    /// writes a warning line to `err` for a problem not said before.
    void Check(const TileStore& store, const zqstyle::StyleDocument& style, std::ostream& err);
    /// Forgets what was said: another style is shown.
    void Reset() { m_saidLayers = false; }

    /// "" or the problem of a frame without tiles of the store.
    static std::string NoTile(const TileStore& store);
    /// "" or the problem of tiles with `layers` under `style`, naming the
    /// layers on each side and the installed styles that draw these tiles.
    static std::string NoSourceLayer(const std::set<std::string>& layers, const zqstyle::StyleDocument& style);

private:
    bool m_saidTile = false;
    bool m_saidLayers = false;
};

}  // namespace zqmap
