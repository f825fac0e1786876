#include "InfoCommand.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <sstream>
#include <sys/stat.h>

#include "CommandLine.h"
#include "ContactSheet.h"
#include "FrameCompare.h"
#include "FrameWriter.h"
#include "MapScene.h"
#include "ProgressBar.h"
#include "RouteFinder.h"
#include "TileSet.h"
#include "TileSource.h"
#include "ViewSettings.h"
#include "WebMercator.h"
#include "ZqmapError.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "RenderCommand.h"
#include "PanCommand.h"
#include "DriveCommand.h"

namespace zqmap {

using ZQ_Common::CGraphics;
using ZQ_Common::CZQMapObject;
using ZQ_Common::CZQPointDouble;


const std::vector<Option>& InfoOptions() {
    static const std::vector<Option> o = {kTiles};
    return o;
}

int Info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << CommandLine::Help("info", "Lists the layers, feature counts and bounds of a tile set.", InfoOptions());
        return 0;
    }
    CommandLine cl("info", InfoOptions(), args);
    const std::string path = cl.Text("tiles", Commands::DefaultTiles());
    if (!cl.Has("tiles") && !Exists(path))
        throw ZqmapError::AboutFile(path, "no such file or folder; run scripts/fetch-sample-data.sh to fetch the "
                                          "sample tiles, or pass --tiles");
    std::unique_ptr<TileSource> source = TileSource::Open(path);
    const std::vector<int> zooms = source->Zooms();
    TileSet tiles;
    tiles.Load(*source);
    for (const std::string& w : tiles.Warnings()) err << "zqmap: warning: " << w << "\n";
    const ZQ_Common::CZQRectDouble b = tiles.Bounds();
    out << "tiles:   " << path << " (" << source->Kind() << ")\n";
    out << "zooms:  ";
    for (int z : zooms) out << " " << z;
    out << "\n";
    out << "loaded:  " << tiles.Tiles().size() << " tiles at zoom " << tiles.Zoom();
    if (!tiles.Warnings().empty()) out << ", " << tiles.Warnings().size() << " skipped";
    out << "\n" << std::fixed << std::setprecision(6);
    out << "bounds:  " << b.minX << "," << b.minY << " .. " << b.maxX << "," << b.maxY << " (lon,lat)\n";
    out << "layers:\n";
    for (const auto& kv : tiles.Stats()) {
        std::ostringstream kinds;
        const TileSet::LayerStats& s = kv.second;
        const char* sep = "";
        if (s.points) { kinds << s.points << " points"; sep = ", "; }
        if (s.lines) { kinds << sep << s.lines << " lines"; sep = ", "; }
        if (s.polygons) kinds << sep << s.polygons << " polygons";
        out << "  " << std::left << std::setw(20) << kv.first << std::right << std::setw(7) << s.Total() << "  ("
            << kinds.str() << ")\n";
    }
    return 0;
}


}  // namespace zqmap
