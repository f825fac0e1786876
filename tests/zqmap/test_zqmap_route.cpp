// Routes: read from GeoJSON and GPX, drawn above the roads where they lie,
// driven along in perspective; malformed files give one line and status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "SampleTiles.h"
#include "ZQMap.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Scene/RouteElement.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZqmapRun.h"
#include "cli/Commands.h"
#include "cli/InstallPaths.h"
#include "cli/RouteFinder.h"
#include "cli/ViewSettings.h"
#include "output/FrameWriter.h"
#include "route/RouteFile.h"

namespace fs = std::filesystem;
using ZQ_Common::CGraphics;
using ZQ_Common::CPixelBuffer;
using ZQ_Common::CZQPointDouble;

namespace {

using Outcome = zqmaptest::ZqmapRun::Outcome;

Outcome Zqmap(const std::vector<std::string>& args) { return zqmaptest::ZqmapRun::Run(args); }

// Tests that write files pass different names here, since they reuse file names: far.json is
// written under both "malformed" and "drive", with different contents.
fs::path Scratch(const std::string& name) { return zqmaptest::ZqmapRun::Scratch("zqmap-route", name); }

// The stream is a temporary, so it is flushed and closed at the end of the statement and a command
// started on the next line reads the complete file. Binary mode keeps each newline a single byte,
// as the literal spells it.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Writes the line as a bare LineString geometry, or with `feature` set wraps the same geometry in
// a Feature. Positions go out as x then y, which is GeoJSON's longitude before latitude.
std::string GeoJson(const std::vector<CZQPointDouble>& line, bool feature) {
    std::ostringstream s;
    // 17 significant digits are enough for a double to survive the trip through text unchanged.
    // Gpx uses the same precision, so both formats carry identical coordinates and their pictures
    // can be compared pixel for pixel.
    s << std::setprecision(17);
    if (feature) s << "{\"type\": \"Feature\", \"properties\": {\"name\": \"test\"}, \"geometry\": ";
    s << "{\"type\": \"LineString\", \"coordinates\": [";
    for (size_t i = 0; i < line.size(); ++i) s << (i ? ", " : "") << "[" << line[i].x << ", " << line[i].y << "]";
    s << "]}";
    if (feature) s << "}";
    return s.str();
}

// Writes the line as one track segment. Latitude comes first and in double quotes, longitude
// second and in single quotes, and there is a comment and a child element per point, so a reader
// must find attributes by name, accept both kinds of quote and step over what it does not need.
std::string Gpx(const std::vector<CZQPointDouble>& line) {
    std::ostringstream s;
    s << std::setprecision(17) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- recorded -->\n"
      << "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      << "  <trk><name>test</name><trkseg>\n";
    for (const CZQPointDouble& p : line)
        s << "    <trkpt lat=\"" << p.y << "\" lon='" << p.x << "'><ele>2</ele></trkpt>\n";
    s << "  </trkseg></trk>\n</gpx>\n";
    return s.str();
}

CPixelBuffer Load(const fs::path& png) {
    CPixelBuffer b;
    // This is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    // After a failed load the test is marked failed but carries on with the buffer as it stands.
    EXPECT_TRUE(b.LoadPng(png.string())) << png;
    return b;
}

// Compares the three low bytes one by one and ignores anything above bit 23. The tolerance is
// inclusive and holds per channel: with 24, channel values 59 and 83 still match, 59 and 84 do
// not.
bool Near(unsigned long colour, unsigned long want, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(static_cast<int>((colour >> shift) & 255) - static_cast<int>((want >> shift) & 255)) > tolerance)
            return false;
    return true;
}

/// A major road of the sample near its default centre, as the drive takes it.
std::vector<CZQPointDouble> SampleRoad(const zqmap::TileSet& tiles) {
    // The call needs a string to pass along; what it holds afterwards is not used here.
    std::string cls;
    return zqmap::RouteFinder::MajorRoadNear(
        tiles, CZQPointDouble(zqmap::Commands::kSampleLon, zqmap::Commands::kSampleLat), 800, cls);
}

}  // namespace

// Feeds the command one broken file per case and checks the status, the file's path at the head of
// the message, the reason, and that the message is a single line. The other commands that take a
// route are then checked with one of the same files.
TEST(ZqmapRoute, MalformedFilesGiveOneLineAndStatusOne) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample)) return;
    const fs::path dir = Scratch("malformed");
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"empty.json", "  \n", "the route file is empty"},
        {"words.txt", "100.49,13.75 100.5,13.76", "neither GeoJSON"},
        {"cut.json", "{\"type\": \"LineString\",\n \"coordinates\": [[100.49, 13.75], [100.5",
         "not valid JSON at line 2, column"},
        {"comma.json", "{\"type\": \"LineString\", \"coordinates\": [[100.49, 13.75],, [100.5, 13.76]]}",
         "not valid JSON at line 1, column 56: unexpected character ','"},
        {"point.json", "{\"type\": \"Point\", \"coordinates\": [100.49, 13.75]}",
         "GeoJSON of type \"Point\" is not a route"},
        {"untyped.json", "{\"coordinates\": []}", "has no \"type\""},
        {"one.json", "{\"type\": \"LineString\", \"coordinates\": [[100.49, 13.75]]}",
         "at least 2 points, this one has 1"},
        {"short.json", "{\"type\": \"LineString\", \"coordinates\": [[100.49, 13.75], [100.5]]}",
         "position 2 of the LineString is not [longitude, latitude]"},
        {"far.json", "{\"type\": \"LineString\", \"coordinates\": [[100.49, 13.75], [200, 13.76]]}",
         "point 2 (200, 13.76) lies outside"},
        {"nolines.json",
         "{\"type\": \"FeatureCollection\", \"features\": [{\"type\": \"Feature\", \"geometry\": null}]}",
         "holds no LineString feature"},
        {"letters.gpx",
         "<gpx><trk><trkseg><trkpt lat=\"13.7\" lon=\"100.4\"/><trkpt lat=\"abc\" lon=\"100.5\"/>"
         "</trkseg></trk></gpx>",
         "<trkpt> at line 1: lat=\"abc\" is not a number"},
        {"nolat.gpx", "<gpx>\n<trk><trkseg>\n<trkpt lon=\"100.4\"/></trkseg></trk></gpx>",
         "<trkpt> at line 3 has no lat attribute"},
        {"open.gpx", "<gpx><trk><trkseg><trkpt lat=\"13.7\" lon=\"100.4\"", "is not closed with '>'"},
        {"comment.gpx", "<gpx><!-- a comment that never ends", "'<!--' is not closed"},
        {"kml.gpx", "<kml><Placemark/></kml>", "the document's first element is <kml>, not <gpx>"},
        {"waypoints.gpx", "<gpx><wpt lat=\"13.7\" lon=\"100.4\"/></gpx>", "holds no track points"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / c.name;
        Write(file, c.text);
        const Outcome r = Zqmap({"render", "--route", file.string(), "--out", (dir / "x.png").string()});
        EXPECT_EQ(r.status, 1) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(file.string() + ": "), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        // Exactly one newline means the message is one terminated line, with no usage text or
        // second error after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    }
    const Outcome missing = Zqmap({"render", "--route", (dir / "none.gpx").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.gpx: cannot read the route"), std::string::npos) << missing.err;
    // Nothing in this test creates the file named as the frame buffer, so the expected message
    // also shows that the route's error is the one reported, not one about the device.
    const Outcome view = Zqmap({"view", "--route", (dir / "point.json").string(), "--fbdev", (dir / "fb").string()});
    EXPECT_EQ(view.status, 1) << view.err;
    EXPECT_NE(view.err.find("is not a route"), std::string::npos) << view.err;
    // point.json was written by the loop above, so this part must stay after it.
    for (const char* command : {"pan", "drive"}) {
        const Outcome r = Zqmap(
            {command, "--frames", "1", "--route", (dir / "point.json").string(), "--out", (dir / command).string()});
        EXPECT_EQ(r.status, 1) << command << ": " << r.err;
        EXPECT_NE(r.err.find("is not a route"), std::string::npos) << command << ": " << r.err;
    }
}

// Draws one line from four files and requires identical pictures, then compares one of them with a
// picture without a route, because four pictures that all lacked it would also be identical.
TEST(ZqmapRoute, GeoJsonAndGpxOfOneLineDrawTheSamePicture) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample)) return;
    const fs::path dir = Scratch("formats");
    const std::vector<CZQPointDouble> line = {
        {100.4905, 13.7455}, {100.4935, 13.7490}, {100.4970, 13.7502}, {100.4990, 13.7530}};
    Write(dir / "line.geojson", GeoJson(line, false));
    Write(dir / "feature.json", GeoJson(line, true));
    Write(dir / "track.gpx", Gpx(line));
    // The Point comes first and must be passed over in favour of the LineString behind it. On its
    // own, a Point is refused, as the malformed files show.
    const std::string collection =
        "{\"type\": \"FeatureCollection\", \"features\": [{\"type\": \"Feature\", "
        "\"geometry\": {\"type\": \"Point\", \"coordinates\": [1, 2]}}, " +
        GeoJson(line, true) + "]}";
    Write(dir / "collection.json", collection);
    std::vector<std::string> files = {"line.geojson", "feature.json", "track.gpx", "collection.json"};
    std::vector<CPixelBuffer> pictures;
    for (const std::string& f : files) {
        const fs::path png = dir / (f + ".png");
        const Outcome r = Zqmap(
            {"render", "--size", "400x300", "--rotate", "20", "--route", (dir / f).string(), "--out", png.string()});
        ASSERT_EQ(r.status, 0) << f << ": " << r.err;
        // Nothing may be written to the error stream either, so the skipped Point far from the
        // tiles must not cause a warning.
        EXPECT_EQ(r.err, "") << f;
        pictures.push_back(Load(png));
    }
    const Outcome plain =
        Zqmap({"render", "--size", "400x300", "--rotate", "20", "--out", (dir / "plain.png").string()});
    ASSERT_EQ(plain.status, 0);
    const CPixelBuffer without = Load(dir / "plain.png");
    size_t routePixels = 0;
    // Starts at 1 because picture 0 is the reference for the others.
    for (size_t k = 1; k < pictures.size(); ++k) {
        ASSERT_EQ(pictures[k].Width(), pictures[0].Width());
        size_t differ = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) differ += pictures[k].GetPixel(x, y) != pictures[0].GetPixel(x, y);
        EXPECT_EQ(differ, 0u) << files[k] << " differs from " << files[0];
    }
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) routePixels += pictures[0].GetPixel(x, y) != without.GetPixel(x, y);
    // 1500 pixels are 1.25 percent of the 120000 in the picture.
    EXPECT_GT(routePixels, 1500u) << "the route is not drawn";
}

// Draws the same map twice, first plain and then with a route along a road taken from the tiles.
// Pixels on the road's centre line must turn to the route's colour, and pixels a little to the
// side must not.
TEST(ZqmapRoute, TheRouteLiesOnTheRoadItFollows) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample)) return;
    std::unique_ptr<zqmap::TileSource> source = zqmap::TileSource::Open(sample);
    zqmap::TileSet tiles;
    tiles.Load(*source);
    const std::vector<CZQPointDouble> road = SampleRoad(tiles);
    ASSERT_GE(road.size(), 2u);
    zqmap::ViewSettings v;
    // Centring on the road's middle vertex puts part of the road on the screen whichever road was
    // found.
    v.center = road[road.size() / 2];
    v.scale = zqmap::WebMercator::ScaleForZoom(16);
    const int w = 640, h = 480;
    zqmap::MapScene scene(tiles, zqmaptest::SampleTiles::DayStyle(), "en");
    ZQ_Common::CZQMapObject map(w, h);
    scene.Install(map);
    v.Apply(map);
    map.Draw(0, 0, scene.Background(map));
    // The plain frame is kept in an object of its own, taken before the second Draw. `drawn` below
    // is a reference to the map's frame and shows the route.
    const CGraphics plain = *map.GetGraphics();
    zqmap::RouteElement route(road);
    zqmap::RouteElement::Install(map, scene, route);
    map.Draw(0, 0, scene.Background(map));
    const CGraphics& drawn = *map.GetGraphics();
    const unsigned long background = scene.Background(map);
    // Along the road's centre line the route's own colour shows where the
    // plain map has the road (not the land), but where a label lies over it;
    // off the road, the map is as it was.
    size_t samples = 0, onRoute = 0, onRoad = 0;
    const zqmap::RouteElement::Look look;
    // Each segment is sampled at eighths from its start up to 7/8. Its end is left to the next
    // segment, which begins there, so no shared vertex is counted twice.
    for (size_t i = 1; i < road.size(); ++i)
        for (int k = 0; k < 8; ++k) {
            const double t = k / 8.0;
            const CZQPointDouble p(road[i - 1].x + t * (road[i].x - road[i - 1].x),
                                   road[i - 1].y + t * (road[i].y - road[i - 1].y));
            const tagPOINT px = map.MapView()->GpToVp(p);
            // Points off the screen have no pixel to read, and those within 20 pixels of its edge
            // are left out as well.
            if (px.x < 20 || px.y < 20 || px.x >= w - 20 || px.y >= h - 20) continue;
            ++samples;
            onRoute += Near(drawn.GetPixel(px.x, px.y), look.line, 24);
            // Road here means any colour that differs from the background by more than 4 in at
            // least one channel.
            onRoad += !Near(plain.GetPixel(px.x, px.y), background, 4);
        }
    // Without this the two ratios below would hold for zero samples. With 50 samples they ask for
    // at least 40 in the route's colour and 45 off the background.
    ASSERT_GT(samples, 20u);
    EXPECT_GE(onRoute * 10, samples * 8) << onRoute << " of " << samples << " road points show the route";
    EXPECT_GE(onRoad * 10, samples * 9) << onRoad << " of " << samples << " road points are road on the plain map";
    // The route with its casing is 11 pixels wide: 12 pixels beside the road's
    // middle, across its direction, the map is untouched by the route.
    size_t beside = 0, changed = 0;
    for (size_t i = 1; i < road.size(); ++i) {
        const tagPOINT a = map.MapView()->GpToVp(road[i - 1]), b = map.MapView()->GpToVp(road[i]);
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // On a short segment a bend close by could bring the route back over the point tested. The
        // limit also keeps a zero length out of the divisions below.
        if (len < 30) continue;
        // Steps 12 pixels from the segment's midpoint along its normal (-dy, dx) / len. From (100,
        // 100) to (140, 100) the midpoint is (120, 100), the normal is (0, 1), and the point
        // tested is (120, 112).
        const int x = static_cast<int>((a.x + b.x) / 2 - dy / len * 12),
                  y = static_cast<int>((a.y + b.y) / 2 + dx / len * 12);
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        ++beside;
        changed += Near(drawn.GetPixel(x, y), look.line, 24) || Near(drawn.GetPixel(x, y), look.casing, 24);
    }
    // Some segments must have been tested, or the zero below would prove nothing.
    EXPECT_GT(beside, 3u);
    EXPECT_EQ(changed, 0u);
    // The route is declared last and so destroyed first, before the map and the scene. It has to
    // leave the map while it still exists.
    map.RemoveMapDisplayElement(&route);
    scene.Remove(map);
}

TEST(ZqmapRoute, DriveFollowsTheRouteHeadingUpAndWarnsOutsideTheTiles) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample)) return;
    const fs::path dir = Scratch("drive");
    std::unique_ptr<zqmap::TileSource> source = zqmap::TileSource::Open(sample);
    zqmap::TileSet tiles;
    tiles.Load(*source);
    Write(dir / "road.gpx", Gpx(SampleRoad(tiles)));
    const Outcome r = Zqmap({"drive", "--frames", "3", "--size", "480x272", "--route", (dir / "road.gpx").string(),
                             "--out", (dir / "frames").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("given route, heading up"), std::string::npos) << r.out;
    // The vehicle stands where the centre is anchored, three quarters down
    // the flat screen; in the picture the route runs on straight up from it.
    const zqmap::RouteElement::Look look;
    // (The last frame stands at the route's end, with nothing ahead.)
    for (int k = 0; k < 2; ++k) {
        const CPixelBuffer frame = Load(dir / "frames" / ("frame-00" + std::to_string(k) + ".png"));
        size_t route = 0, vehicle = 0;
        for (int y = 135; y < 150; ++y)
            for (int x = 236; x <= 244; ++x) route += Near(frame.GetPixel(x, y), look.line, 30);
        for (int y = 150; y < 175; ++y)
            for (int x = 230; x <= 250; ++x) vehicle += Near(frame.GetPixel(x, y), look.vehicle, 30);
        EXPECT_GT(route, 9u * 15 / 2) << "frame " << k;
        EXPECT_GT(vehicle, 20u) << "frame " << k;
    }
    Write(dir / "far.json", GeoJson({{10.0, 50.0}, {10.01, 50.01}}, false));
    const Outcome far = Zqmap({"render", "--route", (dir / "far.json").string(), "--out", (dir / "far.png").string()});
    EXPECT_EQ(far.status, 0) << far.err;
    EXPECT_NE(far.err.find("far.json: the route lies outside the tiles"), std::string::npos) << far.err;
    EXPECT_TRUE(fs::exists(dir / "far.png"));
}

// Edits the day style as text, renders a level line with it and measures the stripe, so both
// values must travel from the style document to the drawn pixels.
TEST(ZqmapRoute, TheStyleDocumentSetsTheRouteLook) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample)) return;
    const fs::path dir = Scratch("style");
    const std::string day = zqmap::InstallPaths::Style("day");
    std::ifstream in(day);
    std::ostringstream text;
    text << in.rdbuf();
    std::string style = text.str();
    // The day style's route colour becomes red, its width 15.
    const size_t colour = style.find("\"route-color\": \"#3B82F6\"");
    // The edit relies on the exact spelling and spacing in the style file. If that changes, the
    // test stops here instead of rendering an unedited style.
    ASSERT_NE(colour, std::string::npos) << day;
    style.replace(colour, std::string("\"route-color\": \"#3B82F6\"").size(), "\"route-color\": \"#FF0000\"");
    const size_t width = style.find("\"route-width\":");
    ASSERT_NE(width, std::string::npos);
    // Inserting after the colon spares finding where the old value ends, because that value passes
    // to a new key: "route-width": 7 would become "route-width": 15, "unused-width": 7. The
    // document stays valid JSON.
    style.insert(width + std::string("\"route-width\":").size(), " 15, \"unused-width\":");
    Write(dir / "red.json", style);
    // Both points share one latitude, so without rotation the line is horizontal and a single
    // pixel column crosses it at a right angle.
    const std::vector<CZQPointDouble> line = {{100.4900, 13.7490}, {100.4970, 13.7490}};
    Write(dir / "line.json", GeoJson(line, false));
    const Outcome r = Zqmap({"render", "--style", (dir / "red.json").string(), "--route", (dir / "line.json").string(),
                             "--size", "400x300", "--out", (dir / "red.png").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const CPixelBuffer red = Load(dir / "red.png");
    // The line runs along row 150, left of the middle: 15 pixels of red across it.
    size_t redRows = 0;
    // Counts the matching rows among the 30 around the line. The bounds 13 to 16 leave a little
    // room around 15 for edge rows that are blended or rounded.
    for (int y = 135; y < 165; ++y) redRows += Near(red.GetPixel(230, y), 0xFF0000, 30);
    EXPECT_GE(redRows, 13u);
    EXPECT_LE(redRows, 16u);
}
