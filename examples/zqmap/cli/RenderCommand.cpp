#include "RenderCommand.h"

#include "CommandSetup.h"
#include "RouteSupport.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Scene/RouteElement.h"
#include "output/FrameWriter.h"

namespace zqmap {

using ZQ_Common::CZQMapObject;
using ZQ_Common::CZQPointDouble;

const std::vector<Option>& RenderOptions() {
    static const std::vector<Option> o = {
        kTiles,
        kCenter,
        {"zoom", "Z", "zoom level, 0 to 22 (default 15; see --center)"},
        kScale,
        kSize,
        kRotate,
        {"3d", "", "perspective view, the centre three fifths down"},
        kTilt,
        kLang,
        kStyle,
        kCacheMb,
        {"out", "FILE", "the PNG to write, in a folder that exists (default out/zqmap.png)"},
        kRoute,
        kAttribution,
        {"sub-pixel", "",
         "lines, fills and circles placed to 1/64 pixel, lines at their exact widths "
         "(default: whole pixels, the device's pictures)"}};
    return o;
}

void RenderFrame(StyleSources& sources, const zqstyle::StyleDocument& style, const std::string& lang,
                 const ViewSettings& v, int w, int h, const std::string& path, std::ostream& err,
                 BlankMapWarning& blank, const std::vector<CZQPointDouble>& route, bool subPixel) {
    MapScene scene(sources, style, lang);
    scene.SubPixel(subPixel);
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
    blank.Check(*sources.Primary(), style, err);
    FrameWriter::Save(FrameWriter::Compose(map, credit), path);
    map.RemoveMapDisplayElement(&routeElement);
    scene.Remove(map);
}

int Render(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandSetup setup("render", "Renders one frame of the map to a PNG file.", RenderOptions(), args, out);
    if (setup.HelpShown()) return 0;
    setup.ReadSize();
    setup.ReadLanguage();
    setup.ReadView(15);
    const zqstyle::StyleDocument& style = setup.LoadStyle(err);
    StyleSources& sources = setup.OpenSources(true);
    TileStore& store = setup.Store();
    const std::string path = setup.OutputFile("out/zqmap.png");
    const ViewSettings& v = setup.View();
    BlankMapWarning blank;
    RenderFrame(sources, style, setup.Language(), v, setup.Width(), setup.Height(), path, err, blank,
                LoadRoute(setup.Line(), store, err), setup.Line().Has("sub-pixel"));
    out << "wrote " << path << " (" << setup.Width() << "x" << setup.Height() << ", " << Describe(v) << ")\n";
    return 0;
}

}  // namespace zqmap
