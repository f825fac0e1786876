#include "DriveCommand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>

#include "CommandSetup.h"
#include "RouteFinder.h"
#include "RouteSupport.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Scene/RouteElement.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"
#include "output/ContactSheet.h"
#include "output/FrameWriter.h"
#include "output/ProgressBar.h"

namespace zqmap {

using ZQ_Common::CGraphics;
using ZQ_Common::CZQMapObject;
using ZQ_Common::CZQPointDouble;

const std::vector<Option>& DriveOptions() {
    static const std::vector<Option> o = {
        kTiles,
        {"zoom", "Z", "zoom level of the ground at the focus, 0 to 22 (default 17)"},
        kSize,
        kTilt,
        kLang,
        kStyle,
        kCacheMb,
        {"frames", "N", "frames along the road (default 48)"},
        {"out", "DIR",
         "folder for the frames and contact-sheet.png, made inside a folder that exists (default out/drive)"},
        {"route", "FILE", "drive along this route (GeoJSON or GPX) instead of a road of the data"},
        kAttribution};
    return o;
}

int Drive(StyleSources& sources, const zqstyle::StyleDocument& style, const std::string& lang, double zoom, double tilt,
          int w, int h, int frames, const std::string& dir, std::ostream& out, std::ostream& err,
          BlankMapWarning& blank, const std::vector<CZQPointDouble>& given) {
    std::string roadClass = "given";
    TileStore& store = *sources.Primary();
    const CZQPointDouble near = DefaultCenter(store.Info());
    // The road is looked for in the tiles of a top-down view around the
    // centre wide enough for the whole drive (frames of 25 m).
    TileSet around;
    if (given.empty()) {
        CZQMapObject probe(1024, 1024);
        ViewSettings wide;
        wide.center = near;
        wide.scale = std::max(WebMercator::ScaleForZoom(zoom),
                              frames * 25.0 * 2.5 / 1024 /
                                  (WebMercator::MetresPerDegree() * std::cos(near.y * 3.14159265358979323846 / 180)));
        wide.Apply(probe);
        LoadView(probe, store, err);
        store.BeginFrame(probe.MapView(), false, false);
        for (const auto& t : store.Tiles()) around.Add(*t);
    }
    const std::vector<CZQPointDouble> route =
        given.empty() ? RouteFinder::MajorRoadNear(around, near, frames * 25.0 / 0.9, roadClass) : given;
    if (route.size() < 2)
        throw ZqmapError(ZqmapError::Data, "zqmap drive: the tiles hold no major road to drive along");
    const double length = RouteFinder::LengthMetres(route);
    // A road of the data is driven along its middle stretch; a given route whole.
    const double distance = given.empty() ? std::min(0.9 * length, frames * 25.0) : length;
    const double start = (length - distance) / 2;

    MapScene scene(sources, style, lang);
    const std::string credit = sources.Credit();
    PrintWarnings(scene, err);
    scene.KeepClear(FrameWriter::AttributionBox(w, h, credit));
    CZQMapObject map(static_cast<unsigned>(w), static_cast<unsigned>(h));
    scene.Install(map);
    RouteElement routeElement(given);
    if (!given.empty()) RouteElement::Install(map, scene, routeElement);
    ZQ_Common::CZQMapCamera camera(map);
    ViewSettings v;
    v.perspective = true;
    v.tilt = tilt;
    v.scale = WebMercator::ScaleForZoom(zoom);
    v.Apply(camera);
    const int columns = 6;
    ContactSheet sheet(w, h, static_cast<size_t>(frames), columns, 4);
    ProgressBar bar(err, "drive", static_cast<size_t>(frames));
    std::vector<double> times;
    for (int k = 0; k < frames; ++k) {
        const double at = start + (frames > 1 ? distance * k / (frames - 1) : 0.0);
        double bearing;
        RouteFinder::At(route, at, 60.0, v.center, bearing);
        routeElement.SetVehicle(v.center, bearing);
        // Heading up: the direction of travel at the top of the screen.
        camera.Heading(bearing == 0.0 ? -1e-9 : bearing);  // -1e-9: not north-up mode
        camera.Center(v.center);
        LoadView(map, sources, err);
        // The frame time is the map's own drawing: tiles arrive from the
        // store between frames, pictures are written after.
        const auto began = std::chrono::steady_clock::now();
        camera.Draw(scene.Background(camera.Map()));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        if (k == 0) blank.Check(store, style, err);
        CGraphics picture = FrameWriter::Compose(map, credit);
        FrameWriter::Save(picture, FramePath(dir, static_cast<size_t>(k)));
        sheet.Add(picture);
        bar.Step();
    }
    bar.Finish();
    FrameWriter::Attribute(sheet.Picture(), credit);
    FrameWriter::Save(sheet.Picture(), dir + "/contact-sheet.png");
    map.RemoveMapDisplayElement(&routeElement);
    scene.Remove(map);
    out << std::fixed << std::setprecision(2) << "drive: " << frames << " perspective frames of " << w << "x" << h
        << " along " << distance / 1000 << " km of a " << length / 1000 << " km " << roadClass
        << (given.empty() ? " road" : " route") << ", heading up, zoom " << zoom << ", tilt " << tilt << " deg\n"
        << "  frames: " << FramePath(dir, 0) << " .. " << FramePath(dir, static_cast<size_t>(frames - 1)) << "\n"
        << "  contact sheet: " << dir << "/contact-sheet.png\n";
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        auto at = [&](double share) {
            return times[std::min(times.size() - 1, static_cast<size_t>(share * (times.size() - 1) + 0.5))];
        };
        out << "  frame time: p50 " << at(0.5) << " ms, p95 " << at(0.95) << " ms, largest " << times.back()
            << " ms over " << times.size() << " frames (goal p95 <= 33 ms: 30 frames a second)\n";
    }
    return 0;
}

int DriveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandSetup setup("drive",
                       "Drives along a major road of the data in the perspective view, heading up, writing the frames "
                       "and a contact sheet. The road is the one nearest the sample's river (or the data's middle) "
                       "that is long enough for the frames, else the longest.",
                       DriveOptions(), args, out);
    if (setup.HelpShown()) return 0;
    const CommandLine& cl = setup.Line();
    setup.ReadSize();
    setup.ReadLanguage();
    const double zoom = cl.Number("zoom", 17, 0, 22);
    const double tilt = cl.Number("tilt", 30, 20, 90);
    const int frames = cl.Integer("frames", 48, 1, 2000);
    const zqstyle::StyleDocument& style = setup.LoadStyle(err);
    StyleSources& sources = setup.OpenSources(true);
    const std::vector<CZQPointDouble> route = LoadRoute(cl, setup.Store(), err);
    const std::string dir = setup.OutputFolder("out/drive");
    BlankMapWarning blank;
    return Drive(sources, style, setup.Language(), zoom, tilt, setup.Width(), setup.Height(), frames, dir, out, err,
                 blank, route);
}

}  // namespace zqmap
