#include "DemoCommand.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <sstream>
#include <sys/stat.h>

#include "CommandLine.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "DriveCommand.h"
#include "PanCommand.h"
#include "RenderCommand.h"
#include "RouteFinder.h"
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

using ZQ_Common::CGraphics;
using ZQ_Common::CZQMapObject;
using ZQ_Common::CZQPointDouble;


const std::vector<Option>& DemoOptions() {
    static const std::vector<Option> o = {kTiles, kSize, kLang, kStyle, kCacheMb,
                                          {"out", "DIR", "folder for all the pictures (default out)"}, kAttribution};
    return o;
}

int Demo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << CommandLine::Help("demo",
                                 "Renders the main pictures: a top-down frame, a rotated frame, a checked scroll "
                                 "sequence and a perspective drive.",
                                 DemoOptions());
        return 0;
    }
    CommandLine cl("demo", DemoOptions(), args);
    int w, h;
    PictureSize(cl, w, h);
    const std::string lang = Language(cl);
    const std::string dir = cl.Text("out", "out");
    // The checked pan needs tiles that load only between its steps.
    const zqstyle::StyleDocument style = LoadStyle(cl, err);
    std::unique_ptr<StyleSources> sources = OpenSources(cl, false, style);
    TileStore& tiles = *sources->Primary();
    ViewSettings v;
    v.center = DefaultCenter(tiles.Info());
    v.scale = WebMercator::ScaleForZoom(15);
    RenderFrame(*sources, style, lang, v, w, h, dir + "/topdown.png", err);
    out << "top-down frame: " << dir << "/topdown.png (" << Describe(v) << ")\n";
    ViewSettings rotated = v;
    rotated.rotation = 30;
    RenderFrame(*sources, style, lang, rotated, w, h, dir + "/rotated.png", err);
    out << "rotated frame:  " << dir << "/rotated.png (" << Describe(rotated) << ")\n";
    const PanResult pan = Pan(*sources, style, lang, v, w, h, 30, -6, 2, dir + "/pan", true, out, err);
    Drive(*sources, style, lang, 16, 30, w, h, 48, dir + "/drive", out, err);
    out << "pictures are in " << dir << "/\n";
    return pan.failed == 0 ? 0 : 1;
}


}  // namespace zqmap
