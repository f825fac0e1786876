#include "RenderCommand.h"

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
#include "RouteSupport.h"
#include "ViewSettings.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Scene/RouteElement.h"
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


const std::vector<Option>& RenderOptions() {
    static const std::vector<Option> o = {kTiles, kCenter, {"zoom", "Z", "zoom level, 0 to 22 (default 15)"},
                                          kScale, kSize,   kRotate,
                                          {"3d", "", "perspective view, the centre three fifths down"},
                                          kTilt,  kLang,   kStyle, kCacheMb, {"out", "FILE", "the PNG to write (default out/zqmap.png)"}, kRoute,
                                          kAttribution};
    return o;
}

void RenderFrame(StyleSources& sources, const zqstyle::StyleDocument& style, const std::string& lang, const ViewSettings& v, int w, int h,
                 const std::string& path, std::ostream& err, const std::vector<CZQPointDouble>& route) {
    MapScene scene(sources, style, lang);
    PrintWarnings(scene, err);
    const std::string credit = sources.Credit();
    scene.KeepClear(FrameWriter::AttributionBox(w, h, credit));
    CZQMapObject map(static_cast<unsigned>(w), static_cast<unsigned>(h));
    scene.Install(map);
    RouteElement routeElement(route);
    if (!route.empty()) RouteElement::Install(map, scene, routeElement);
    ZQ_Common::CZQMapCamera camera(map);
    v.Apply(camera);
    LoadView(map, sources, err);
    camera.Draw(scene.Background(camera.Map()));
    FrameWriter::Save(FrameWriter::Compose(map, credit), path);
    map.RemoveMapDisplayElement(&routeElement);
    scene.Remove(map);
}

int Render(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << CommandLine::Help("render", "Renders one frame of the map to a PNG file.", RenderOptions());
        return 0;
    }
    CommandLine cl("render", RenderOptions(), args);
    int w, h;
    PictureSize(cl, w, h);
    const std::string lang = Language(cl);
    const std::string path = cl.Text("out", "out/zqmap.png");
    bool hasCenter;
    ViewSettings v = ReadView(cl, 15, hasCenter);
    const zqstyle::StyleDocument style = LoadStyle(cl, err);
    std::unique_ptr<StyleSources> sources = OpenSources(cl, true, style);
    TileStore& store = *sources->Primary();
    Complete(cl, store, hasCenter, v);
    RenderFrame(*sources, style, lang, v, w, h, path, err, LoadRoute(cl, store, err));
    out << "wrote " << path << " (" << w << "x" << h << ", " << Describe(v) << ")\n";
    return 0;
}


}  // namespace zqmap
