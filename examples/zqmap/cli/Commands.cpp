#include "Commands.h"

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

#ifndef ZQMAP_DEFAULT_TILES
#define ZQMAP_DEFAULT_TILES ".cache/sample/bangkok"
#endif

namespace zqmap {

using ZQ_Common::CGraphics;
using ZQ_Common::CZQMapObject;
using ZQ_Common::CZQPointDouble;
typedef CommandLine::Option Option;

const double Commands::kSampleLon = 100.4935;
const double Commands::kSampleLat = 13.7490;

namespace {

const char* const kLanguages[] = {"en", "de", "es", "fr", "pt", "ru", "zh", "zh-Hans", "ar", "local"};

const Option kTiles{"tiles", "PATH",
                    "a folder of {z}-{x}-{y}.mvt[.gz] tiles, one tile, or an MBTiles file (default: the sample)"};
const Option kCenter{"center", "LON,LAT", "centre in degrees (default: the sample's river, else the data's middle)"};
const Option kZoom{"zoom", "Z", "zoom level, 0 to 22"};
const Option kScale{"scale", "DEG", "degrees of longitude per pixel, instead of --zoom"};
const Option kSize{"size", "WxH", "picture size in pixels (default 800x480)"};
const Option kRotate{"rotate", "DEG", "turn the map clockwise by DEG degrees (default 0: north up)"};
const Option kLang{"lang", "CODE", "label language: en, de, es, fr, pt, ru, zh, zh-Hans, ar or local (default en)"};
const Option kTilt{"tilt", "DEG", "tilt of the perspective view, 20 to 90 degrees (default 30; 90 is flat)"};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

/// Opens and decodes --tiles, printing a warning line per skipped tile.
void LoadTiles(const CommandLine& cl, TileSet& tiles, std::ostream& err) {
    const std::string fallback = Commands::DefaultTiles();
    const std::string path = cl.Text("tiles", fallback);
    if (!cl.Has("tiles") && !Exists(path))
        throw ZqmapError::AboutFile(path, "no such file or folder; run scripts/fetch-sample-data.sh to fetch the "
                                          "sample tiles, or pass --tiles");
    std::unique_ptr<TileSource> source = TileSource::Open(path);
    tiles.Load(*source);
    for (const std::string& w : tiles.Warnings()) err << "zqmap: warning: " << w << "\n";
}

std::string Language(const CommandLine& cl) {
    const std::string lang = cl.Text("lang", "en");
    for (const char* l : kLanguages)
        if (lang == l) return lang;
    cl.Fail("unknown --lang '" + lang + "' (one of en, de, es, fr, pt, ru, zh, zh-Hans, ar, local)");
}

void PictureSize(const CommandLine& cl, int& w, int& h) {
    w = 800;
    h = 480;
    cl.Size("size", w, h, 64, 4096);
}

CZQPointDouble DefaultCenter(const TileSet& tiles) {
    const ZQ_Common::CZQRectDouble b = tiles.Bounds();
    if (Commands::kSampleLon > b.minX && Commands::kSampleLon < b.maxX && Commands::kSampleLat > b.minY &&
        Commands::kSampleLat < b.maxY)
        return CZQPointDouble(Commands::kSampleLon, Commands::kSampleLat);
    return CZQPointDouble((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
}

/// Centre, scale, rotation and perspective from the options, checked
/// before any tile is read. Without --center, `hasCenter` is false and the
/// caller takes the data's default centre (then calls CheckScale).
ViewSettings ReadView(const CommandLine& cl, double defaultZoom, bool& hasCenter) {
    ViewSettings v;
    double lon, lat;
    hasCenter = cl.Pair("center", lon, lat);
    if (hasCenter) {
        if (lon < -180 || lon > 180) cl.Fail("--center longitude " + cl.Text("center", "") + " is outside -180 to 180");
        if (std::fabs(lat) > WebMercator::MaxLatitude())
            cl.Fail("--center latitude is outside -85.05 to 85.05");
        v.center = CZQPointDouble(lon, lat);
    }
    if (cl.Has("zoom") && cl.Has("scale")) cl.Fail("give --zoom or --scale, not both");
    v.scale = WebMercator::ScaleForZoom(cl.Number("zoom", defaultZoom, 0, 22));
    if (cl.Has("scale")) {
        v.scale = cl.Number("scale", 0, 0, 10);
        if (!(v.scale > 0)) cl.Fail("--scale must be above 0");
    }
    v.rotation = cl.Number("rotate", 0, -360, 360);
    v.perspective = cl.Has("3d");
    if (cl.Has("tilt") && !v.perspective) cl.Fail("--tilt needs --3d");
    v.tilt = cl.Number("tilt", 30, 20, 90);
    return v;
}

/// The view's pixel coordinates of the centre must stay far inside the
/// int32 range the view converts into.
void CheckScale(const CommandLine& cl, const ViewSettings& v) {
    const double far = std::max(std::fabs(v.center.x), std::fabs(v.center.y)) + 1.0;
    if (far / WebMercator::LatitudeScale(v.scale, v.center.y) > 1.0e9)
        cl.Fail("--scale " + cl.Text("scale", "") + " is too small: pixel coordinates would overflow");
}

/// The centre when --center is not given, and the scale check.
void Complete(const CommandLine& cl, const TileSet& tiles, bool hasCenter, ViewSettings& v) {
    if (!hasCenter) v.center = DefaultCenter(tiles);
    CheckScale(cl, v);
}

std::string Describe(const ViewSettings& v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(5) << v.center.x << "," << v.center.y << std::setprecision(2)
      << ", zoom " << v.Zoom();
    if (v.rotation != 0) s << ", rotated " << v.rotation << " deg";
    if (v.perspective) s << ", perspective tilt " << v.tilt << " deg";
    return s.str();
}

std::string FramePath(const std::string& dir, size_t k) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03zu.png", k);
    return dir + "/" + name;
}

// ------------------------------------------------------------------ render

const std::vector<Option>& RenderOptions() {
    static const std::vector<Option> o = {kTiles, kCenter, {"zoom", "Z", "zoom level, 0 to 22 (default 15)"},
                                          kScale, kSize,   kRotate,
                                          {"3d", "", "perspective view, the centre near the bottom"},
                                          kTilt,  kLang,   {"out", "FILE", "the PNG to write (default out/zqmap.png)"}};
    return o;
}

void RenderFrame(const TileSet& tiles, const std::string& lang, const ViewSettings& v, int w, int h,
                 const std::string& path) {
    MapScene scene(tiles, lang);
    CZQMapObject map(static_cast<unsigned>(w), static_cast<unsigned>(h));
    scene.Install(map);
    v.Apply(map);
    map.Draw(0, 0, scene.Style().Background());
    FrameWriter::Save(FrameWriter::Compose(map), path);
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
    TileSet tiles;
    LoadTiles(cl, tiles, err);
    Complete(cl, tiles, hasCenter, v);
    RenderFrame(tiles, lang, v, w, h, path);
    out << "wrote " << path << " (" << w << "x" << h << ", " << Describe(v) << ")\n";
    return 0;
}

// --------------------------------------------------------------------- pan

const std::vector<Option>& PanOptions() {
    static const std::vector<Option> o = {
        kTiles, kCenter, {"zoom", "Z", "zoom level, 0 to 22 (default 15)"}, kScale, kSize, kRotate, kLang,
        {"frames", "N", "scrolled frames after the first full one (default 40)"},
        {"step", "DX,DY", "scroll per frame in pixels: the map moves DX right, DY down (default -6,2)"},
        {"out", "DIR", "folder for the frames (default out/pan)"},
        {"check", "", "compare every scrolled frame with a full redraw of the same view"}};
    return o;
}

struct PanResult {
    size_t frames = 0;
    double fullMs = 0;
    double scrollMs = 0;
    size_t failed = 0;
    int largestOutside = 0;
    int largestInside = 0;
    double sequenceShare = 0;  // share of pixels of the written frames that differ visibly
};

/// A scroll sequence through the library's partial redraw.
///
/// With `check`, a second map checks every step: it holds a full redraw of
/// the previous view, scrolls it by the same step, and the result is
/// compared with a full redraw of the new view (the same centre, anchored
/// where the scrolls have carried it, so both transforms agree to the
/// pixel). Outside the overlap band no pixel may differ by more than the
/// tolerance. The written frames themselves carry every earlier step's
/// band, so they are only measured: how many pixels differ visibly.
PanResult Pan(const TileSet& tiles, const std::string& lang, const ViewSettings& v, int w, int h, int frames, int dx,
              int dy, const std::string& dir, bool check, std::ostream& out, std::ostream& err) {
    PanResult r;
    MapScene scene(tiles, lang);
    const unsigned long background = scene.Style().Background();
    CZQMapObject map(static_cast<unsigned>(w), static_cast<unsigned>(h));
    CZQMapObject reference(static_cast<unsigned>(w), static_cast<unsigned>(h));
    scene.Install(map);
    v.Apply(map);
    // A first full frame places the labels; then time full redraws alone.
    map.Draw(0, 0, background);
    const int repeats = 3;
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < repeats; ++k) map.Draw(0, 0, background);
    r.fullMs = Milliseconds(std::chrono::steady_clock::now() - t0) / repeats;
    FrameWriter::Save(FrameWriter::Compose(map), FramePath(dir, 0));
    if (check) {
        scene.Install(reference);
        v.Apply(reference);
        reference.Draw(0, 0, background);
    }

    const tagPOINT anchor = v.Anchor(static_cast<unsigned>(w), static_cast<unsigned>(h));
    const int tolerance = 16;
    size_t visible = 0;
    std::chrono::steady_clock::duration scrolling{};
    ProgressBar bar(err, "pan", static_cast<size_t>(frames));
    for (int k = 1; k <= frames; ++k) {
        auto s = std::chrono::steady_clock::now();
        map.Draw(dx, dy, background);
        scrolling += std::chrono::steady_clock::now() - s;
        FrameWriter::Save(FrameWriter::Compose(map), FramePath(dir, static_cast<size_t>(k)));
        if (check) {
            reference.Draw(dx, dy, background);
            const CGraphics scrolled = *reference.GetGraphics();
            reference.MapView()->CenterOnScreen(tagPOINT{anchor.x + k * dx, anchor.y + k * dy});
            reference.Draw(0, 0, background);
            const CGraphics& full = *reference.GetGraphics();
            const FrameCompare::Result c = FrameCompare::Compare(scrolled, full, dx, dy, tolerance);
            r.largestOutside = std::max(r.largestOutside, c.largestOutside);
            r.largestInside = std::max(r.largestInside, c.largestInside);
            if (c.outside > 0) {
                ++r.failed;
                err << "\nzqmap pan: step " << k << ": the scrolled frame differs from a full redraw at " << c.outside
                    << " pixels outside the overlap band (first at " << c.firstX << "," << c.firstY
                    << ", largest difference " << c.largestOutside << ")\n";
            }
            const FrameCompare::Result seq = FrameCompare::Compare(*map.GetGraphics(), full, 0, 0, tolerance);
            visible += seq.outside;
        }
        bar.Step();
    }
    bar.Finish();
    r.frames = static_cast<size_t>(frames);
    r.scrollMs = frames > 0 ? Milliseconds(scrolling) / frames : 0;
    r.sequenceShare = frames > 0 ? 100.0 * visible / (static_cast<double>(frames) * w * h) : 0;
    scene.Remove(map);
    if (check) scene.Remove(reference);
    out << std::fixed << std::setprecision(2) << "pan: " << frames << " scrolled frames of " << w << "x" << h
        << " by (" << dx << "," << dy << ") px, " << Describe(v) << "\n"
        << "  full frame:     " << r.fullMs << " ms (mean of " << repeats << ")\n"
        << "  scrolled frame: " << r.scrollMs << " ms (mean of " << frames << ")\n"
        << "  frames: " << FramePath(dir, 0) << " .. " << FramePath(dir, r.frames) << "\n";
    if (check) {
        if (r.failed == 0)
            out << "  check: every step matches a full redraw outside the overlap band (largest difference "
                << r.largestOutside << " of 255, tolerance " << tolerance << "; inside the band "
                << r.largestInside << ")\n";
        else
            out << "  check: " << r.failed << " of " << frames << " steps differ from a full redraw\n";
        out << "  written frames: " << std::setprecision(3) << r.sequenceShare
            << "% of pixels differ visibly from a full redraw (edges of lines cut in earlier bands)\n";
    }
    return r;
}

int PanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << CommandLine::Help("pan",
                                 "Scrolls the map frame by frame with the library's partial redraw, writing every "
                                 "frame and the time of full and of scrolled frames.",
                                 PanOptions());
        return 0;
    }
    CommandLine cl("pan", PanOptions(), args);
    int w, h;
    PictureSize(cl, w, h);
    const std::string lang = Language(cl);
    const int frames = cl.Integer("frames", 40, 1, 2000);
    double sdx = -6, sdy = 2;
    cl.Pair("step", sdx, sdy);
    if (sdx != std::floor(sdx) || sdy != std::floor(sdy)) cl.Fail("--step needs whole pixels");
    if (std::fabs(sdx) > w / 2 || std::fabs(sdy) > h / 2)
        cl.Fail("--step " + cl.Text("step", "") + " is larger than half the picture");
    if (sdx == 0 && sdy == 0) cl.Fail("--step 0,0 does not scroll");
    const std::string dir = cl.Text("out", "out/pan");
    bool hasCenter;
    ViewSettings v = ReadView(cl, 15, hasCenter);
    TileSet tiles;
    LoadTiles(cl, tiles, err);
    Complete(cl, tiles, hasCenter, v);
    const PanResult r = Pan(tiles, lang, v, w, h, frames, ZQ_Common::ZQTrunc(sdx), ZQ_Common::ZQTrunc(sdy), dir,
                            cl.Has("check"), out, err);
    return r.failed == 0 ? 0 : 1;
}

// ------------------------------------------------------------------- drive

const std::vector<Option>& DriveOptions() {
    static const std::vector<Option> o = {kTiles, {"zoom", "Z", "zoom level of the flat map, 0 to 22 (default 16)"},
                                          kSize,  kTilt,
                                          kLang,  {"frames", "N", "frames along the road (default 48)"},
                                          {"out", "DIR", "folder for the frames and contact-sheet.png (default out/drive)"}};
    return o;
}

int Drive(const TileSet& tiles, const std::string& lang, double zoom, double tilt, int w, int h, int frames,
          const std::string& dir, std::ostream& out, std::ostream& err) {
    std::string roadClass;
    const std::vector<CZQPointDouble> route =
        RouteFinder::MajorRoadNear(tiles, DefaultCenter(tiles), frames * 25.0 / 0.9, roadClass);
    if (route.size() < 2) throw ZqmapError(ZqmapError::Data, "zqmap drive: the tiles hold no major road to drive along");
    const double length = RouteFinder::LengthMetres(route);
    const double distance = std::min(0.9 * length, frames * 25.0);
    const double start = (length - distance) / 2;

    MapScene scene(tiles, lang);
    CZQMapObject map(static_cast<unsigned>(w), static_cast<unsigned>(h));
    scene.Install(map);
    ViewSettings v;
    v.perspective = true;
    v.tilt = tilt;
    v.scale = WebMercator::ScaleForZoom(zoom);
    const int columns = 6;
    ContactSheet sheet(w, h, static_cast<size_t>(frames), columns, 4);
    ProgressBar bar(err, "drive", static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k) {
        const double at = start + (frames > 1 ? distance * k / (frames - 1) : 0.0);
        double bearing;
        RouteFinder::At(route, at, 60.0, v.center, bearing);
        // Heading up: turn the map against the direction of travel.
        v.rotation = -bearing;
        if (v.rotation == 0.0) v.rotation = 1e-9;  // keep the view out of north-up mode
        v.Apply(map);
        map.Draw(0, 0, scene.Style().Background());
        CGraphics picture = FrameWriter::Compose(map);
        FrameWriter::Save(picture, FramePath(dir, static_cast<size_t>(k)));
        sheet.Add(picture);
        bar.Step();
    }
    bar.Finish();
    FrameWriter::Attribute(sheet.Picture());
    FrameWriter::Save(sheet.Picture(), dir + "/contact-sheet.png");
    scene.Remove(map);
    out << std::fixed << std::setprecision(2) << "drive: " << frames << " perspective frames of " << w << "x" << h
        << " along " << distance / 1000 << " km of a " << length / 1000 << " km " << roadClass
        << " road, heading up, zoom " << zoom << ", tilt " << tilt << " deg\n"
        << "  frames: " << FramePath(dir, 0) << " .. " << FramePath(dir, static_cast<size_t>(frames - 1)) << "\n"
        << "  contact sheet: " << dir << "/contact-sheet.png\n";
    return 0;
}

int DriveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << CommandLine::Help("drive",
                                 "Drives along a major road of the data in the perspective view, heading up, writing "
                                 "the frames and a contact sheet. The road is the one nearest the sample's river (or "
                                 "the data's middle) that is long enough for the frames, else the longest.",
                                 DriveOptions());
        return 0;
    }
    CommandLine cl("drive", DriveOptions(), args);
    int w, h;
    PictureSize(cl, w, h);
    const std::string lang = Language(cl);
    const double zoom = cl.Number("zoom", 16, 0, 22);
    const double tilt = cl.Number("tilt", 30, 20, 90);
    const int frames = cl.Integer("frames", 48, 1, 2000);
    const std::string dir = cl.Text("out", "out/drive");
    TileSet tiles;
    LoadTiles(cl, tiles, err);
    return Drive(tiles, lang, zoom, tilt, w, h, frames, dir, out, err);
}

// -------------------------------------------------------------------- info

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

// -------------------------------------------------------------------- demo

const std::vector<Option>& DemoOptions() {
    static const std::vector<Option> o = {kTiles, kSize, kLang,
                                          {"out", "DIR", "folder for all the pictures (default out)"}};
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
    TileSet tiles;
    LoadTiles(cl, tiles, err);
    ViewSettings v;
    v.center = DefaultCenter(tiles);
    v.scale = WebMercator::ScaleForZoom(15);
    RenderFrame(tiles, lang, v, w, h, dir + "/topdown.png");
    out << "top-down frame: " << dir << "/topdown.png (" << Describe(v) << ")\n";
    ViewSettings rotated = v;
    rotated.rotation = 30;
    RenderFrame(tiles, lang, rotated, w, h, dir + "/rotated.png");
    out << "rotated frame:  " << dir << "/rotated.png (" << Describe(rotated) << ")\n";
    const PanResult pan = Pan(tiles, lang, v, w, h, 30, -6, 2, dir + "/pan", true, out, err);
    Drive(tiles, lang, 16, 30, w, h, 48, dir + "/drive", out, err);
    out << "pictures are in " << dir << "/\n";
    return pan.failed == 0 ? 0 : 1;
}

// ------------------------------------------------------------------- usage

std::string Usage() {
    return "Usage: zqmap <command> [options]\n"
           "Renders vector-tile maps (Mapbox Vector Tiles: a folder of {z}-{x}-{y}.mvt[.gz], or MBTiles)\n"
           "with the ZQ_Common_MapR library.\n\n"
           "Commands:\n"
           "  render   one frame to a PNG file, top-down, rotated or in perspective\n"
           "  pan      a scroll sequence through the partial redraw, timed, optionally checked\n"
           "  drive    a perspective drive along a real road, frames and a contact sheet\n"
           "  info     layers, feature counts and bounds of a tile set\n"
           "  demo     the main pictures of the sample: render, rotated, pan and drive into out/\n\n"
           "zqmap <command> --help describes each command's options.\n"
           "Map data of the sample: (c) OpenStreetMap contributors, ODbL.\n";
}

}  // namespace

std::string Commands::DefaultTiles() {
    const char* env = std::getenv("ZQMAP_TILES");
    if (env && *env) return env;
    return ZQMAP_DEFAULT_TILES;
}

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
    }
}

}  // namespace zqmap
