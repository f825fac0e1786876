// What a tile source says about itself: zoom range, extent, defaults, credit.
#pragma once

#include <string>

#include "ZQMap.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// The source's description, read once when a store opens it. An MBTiles
/// file takes it from its `metadata` table, a PMTiles archive from its
/// header and metadata; what a source does not state is worked out from the
/// tiles it holds (zooms and bounds) or left unset (`has…` false).
struct ZQ_TILES_API SourceInfo {
    int minZoom = 0;
    int maxZoom = -1;
    bool hasBounds = false;
    /// minX = west, minY = south, in degrees.
    ZQ_Common::CZQRectDouble bounds;
    bool hasCenter = false;
    ZQ_Common::CZQPointDouble center;
    /// The zoom the source suggests to open at; −1 when it names none.
    double centerZoom = -1;
    /// The credit the data asks for, as text (HTML tags removed); empty when none.
    std::string attribution;
    std::string name;
};

}  // namespace zqmap
