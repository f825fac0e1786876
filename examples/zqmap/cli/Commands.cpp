#include "Commands.h"

#include <sys/stat.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <sstream>

#include "CommandLine.h"
#include "CommandSupport.h"
#include "ConvertCommand.h"
#include "DemoCommand.h"
#include "DriveCommand.h"
#include "InfoCommand.h"
#include "InstallPaths.h"
#include "PanCommand.h"
#include "RenderCommand.h"
#include "RouteFinder.h"
#include "StyleCommand.h"
#include "ViewCommand.h"
#include "ViewSettings.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"
#include "output/ContactSheet.h"
#include "output/FrameCompare.h"
#include "output/FrameWriter.h"
#include "output/ProgressBar.h"

namespace zqmap {

// Degrees. The values stand here because a static const double member cannot be given its value
// inside the class unless it is constexpr.
const double Commands::kSampleLon = 100.4935;
const double Commands::kSampleLat = 13.7490;

namespace {

// Returned as text rather than printed, since Run sends it to err when no command was given and to
// out when help was asked for.
std::string Usage() {
    return "Usage: zqmap <command> [options]\n"
           "Renders vector-tile maps (Mapbox Vector Tiles: a folder of {z}-{x}-{y}.mvt[.gz], MBTiles or PMTiles)\n"
           "with the ZQ_Common_MapR library.\n\n"
           "Commands:\n"
           "  render   one frame to a PNG file, top-down, rotated or in perspective\n"
           "  pan      a scroll sequence through the partial redraw, timed, optionally checked\n"
           "  drive    a perspective drive along a real road, frames and a contact sheet\n"
           "  info     layers, feature counts and bounds of a tile set\n"
           "  style    a style's layers, the features each matches, and what it uses that zqmap lacks\n"
           "  demo     the main pictures of the sample: render, rotated, pan and drive into out/\n"
           "  view     the map in a window (or on a framebuffer), dragged, zoomed, turned and tilted by hand\n"
           "  convert  writes an archive (.mbtiles or .pmtiles) from any tile source\n\n"
           "zqmap <command> --help describes each command's options.\n"
           "Map data of the sample: (c) OpenStreetMap contributors, ODbL.\n";
}

}  // namespace

std::string Commands::DefaultTiles() { return InstallPaths::DefaultTiles(); }

int Commands::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        if (args.empty()) {
            err << Usage();
            return ZqmapError::Usage;
        }
        const std::string& command = args.front();
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (command == "--help" || command == "-h" || command == "help") {
            out << Usage();
            return 0;
        }
        if (command == "render") return Render(rest, out, err);
        if (command == "pan") return PanCommand(rest, out, err);
        if (command == "drive") return DriveCommand(rest, out, err);
        if (command == "info") return Info(rest, out, err);
        if (command == "demo") return Demo(rest, out, err);
        if (command == "style") return StyleCommand(rest, out, err);
        if (command == "view") return ViewCommand(rest, out, err);
        if (command == "convert") return Convert(rest, out, err);
        throw ZqmapError(ZqmapError::Usage, "zqmap: unknown command '" + command + "' (see zqmap --help)");
    } catch (const ZqmapError& e) {
        err << (std::string(e.what()).compare(0, 6, "zqmap ") == 0 || std::string(e.what()).compare(0, 6, "zqmap:") == 0
                    ? ""
                    : "zqmap: ")
            << e.what() << "\n";
        return e.status();
    } catch (const std::bad_alloc&) {
        err << "zqmap: out of memory\n";
        return ZqmapError::Data;
    } catch (const std::exception& e) {
        // The last boundary: whatever an input made some part throw is one
        // line and a data error, never the end of the program without a word.
        err << "zqmap: " << e.what() << "\n";
        return ZqmapError::Data;
    }
}

}  // namespace zqmap
