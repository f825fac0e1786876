// The render-test suite's runner: the comparison rule, how a test is read
// and skipped, and the program run on a small suite made here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "PixelMatch.h"
#include "SuitePng.h"
#include "SuiteTest.h"

namespace fs = std::filesystem;
using zqsuite::PixelMatch;
using zqsuite::SuiteTest;

namespace {

/// A w x h picture of one colour (RGBA).
PixelMatch::Image Flat(int w, int h, uint32_t rgba) {
    PixelMatch::Image img;
    img.width = w;
    img.height = h;
    for (int k = 0; k < w * h; ++k)
        for (int c = 0; c < 4; ++c) img.rgba.push_back(static_cast<uint8_t>(rgba >> (24 - 8 * c)));
    return img;
}

void Set(PixelMatch::Image& img, int x, int y, uint32_t rgba) {
    for (int c = 0; c < 4; ++c)
        img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + c] = static_cast<uint8_t>(rgba >> (24 - 8 * c));
}

/// Black left of column `edge`, white from it on; `grey` puts a mid-grey
/// column at the edge, as an anti-aliased edge between the two looks.
PixelMatch::Image Edge(int edge, bool grey) {
    PixelMatch::Image img = Flat(12, 12, 0xFFFFFFFF);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < edge; ++x) Set(img, x, y, 0x000000FF);
    if (grey)
        for (int y = 0; y < 12; ++y) Set(img, edge, y, 0x808080FF);
    return img;
}

}  // namespace

TEST(RenderSuitePixelMatch, CountsWhatTheSuitesRuleCounts) {
    struct Case {
        const char* what;
        PixelMatch::Image a, b;
        size_t differing, antialiased;
    };
    PixelMatch::Image onePixel = Flat(8, 8, 0xFFFFFFFF);
    Set(onePixel, 3, 4, 0x000000FF);
    PixelMatch::Image faint = Flat(8, 8, 0xFFFFFFFF);
    Set(faint, 3, 4, 0xF4F4F4FF);  // below threshold 0.13
    PixelMatch::Image redVsBlue = Flat(8, 8, 0xFF0000FF);
    PixelMatch::Image transparent = Flat(8, 8, 0x00000000), white = Flat(8, 8, 0xFFFFFFFF);
    PixelMatch::Image halfRed = Flat(8, 8, 0xFF000080), pink = Flat(8, 8, 0xFF7F7FFF);
    const Case cases[] = {
        {"identical", onePixel, onePixel, 0, 0},
        {"one dark pixel on white", Flat(8, 8, 0xFFFFFFFF), onePixel, 1, 0},
        {"a faint change", Flat(8, 8, 0xFFFFFFFF), faint, 0, 0},
        {"every pixel another colour", redVsBlue, Flat(8, 8, 0x0000FFFF), 64, 0},
        // Pixels are compared blended onto white.
        {"transparent is white", transparent, white, 0, 0},
        {"half red on white is pink", halfRed, pink, 0, 0},
        // An edge drawn anti-aliased in one picture and hard in the other:
        // the grey pixels lie between a darker and a brighter flat area.
        {"an anti-aliased edge", Edge(6, false), Edge(6, true), 0, 12},
        // An edge one pixel off is a real difference.
        {"an edge moved", Edge(6, false), Edge(7, false), 12, 0},
    };
    for (const Case& c : cases) {
        PixelMatch::Image diff;
        const PixelMatch::Result r = PixelMatch(0.13).Compare(c.a, c.b, &diff);
        EXPECT_EQ(r.differing, c.differing) << c.what;
        EXPECT_EQ(r.antialiased, c.antialiased) << c.what;
        EXPECT_EQ(r.total, static_cast<size_t>(c.a.width * c.a.height)) << c.what;
        EXPECT_EQ(diff.width, c.a.width);
    }
    // The diff picture: differing pixels red, the rest faded.
    PixelMatch::Image diff;
    PixelMatch(0.13).Compare(Flat(8, 8, 0xFFFFFFFF), onePixel, &diff);
    const uint8_t* red = &diff.rgba[(4 * 8 + 3) * 4];
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(diff.rgba[0], 255);  // white stays white
}

namespace {

/// Writes render-tests/<group>/<name>/style.json under `suite`.
void WriteTest(const fs::path& suite, const std::string& id, const std::string& style) {
    fs::create_directories(suite / "render-tests" / id);
    std::ofstream(suite / "render-tests" / id / "style.json") << style;
}

}  // namespace

TEST(RenderSuiteTest, ReadsTheCameraAndSkipsWhatTheEngineCannotDraw) {
    const fs::path suite = fs::path(ZQ_TEST_OUTPUT_DIR) / "render-suite-read";
    fs::remove_all(suite);
    const std::string background = R"("layers": [{"id": "b", "type": "background"}])";
    struct Case {
        const char* id;
        std::string style;
        std::string skip;
    };
    const Case cases[] = {
        {"background-color/plain",
         R"({"version": 8, "metadata": {"test": {"width": 64, "height": 32, "diff": 0.01}},
            "center": [13.4, 52.5], "zoom": 14.5, "bearing": 90, "sources": {}, )" +
             background + "}",
         ""},
        {"line-width/operations",
         R"({"version": 8, "metadata": {"test": {"operations": [["wait"]]}}, "sources": {}, )" + background + "}",
         "operations (runtime styling through a live map)"},
        {"circle-radius/pitched", R"({"version": 8, "pitch": 30, "sources": {}, )" + background + "}",
         "pitch (the engine's perspective is another projection)"},
        {"fill-color/retina",
         R"({"version": 8, "metadata": {"test": {"pixelRatio": 2}}, "sources": {}, )" + background + "}",
         "pixelRatio 2.0 (the engine draws at ratio 1)"},
        {"raster-opacity/image", R"({"version": 8, "sources": {"s": {"type": "image", "url": "x.png"}},
            "layers": [{"id": "r", "type": "raster", "source": "s"}, {"id": "h", "type": "heatmap", "source": "s"}]})",
         "heatmap layers (not drawn by the engine); image sources (not read by the engine)"},
        {"fill-extrusion-color/x",
         R"({"version": 8, "sources": {}, "layers": [{"id": "e", "type": "fill-extrusion"}]})",
         "fill-extrusion layers (not drawn by the engine)"},
        {"regressions/video", R"({"version": 8, "sources": {"v": {"type": "video"}}, )" + background + "}",
         "video sources (not read by the engine)"},
        {"line-width/deep", R"({"version": 8, "zoom": 21, "sources": {}, )" + background + "}", ""},
        {"text-field/broken", "{ not json", ""},
    };
    for (const Case& c : cases) {
        WriteTest(suite, c.id, c.style);
        std::ofstream(suite / "render-tests" / c.id / "expected.png") << "";
    }
    const std::vector<SuiteTest> tests = SuiteTest::List(suite.string(), "");
    ASSERT_EQ(tests.size(), sizeof cases / sizeof cases[0]);
    for (const SuiteTest& t : tests) {
        const Case* c = nullptr;
        for (const Case& k : cases)
            if (t.Id() == k.id) c = &k;
        ASSERT_TRUE(c) << t.Id();
        if (t.name == "broken") {
            EXPECT_EQ(t.skip.compare(0, 26, "style.json cannot be read:"), 0) << t.skip;
            continue;
        }
        EXPECT_EQ(t.skip, c->skip) << t.Id();
    }
    const SuiteTest plain = SuiteTest::Read(suite.string(), "background-color", "plain");
    EXPECT_EQ(plain.width, 64);
    EXPECT_EQ(plain.height, 32);
    EXPECT_DOUBLE_EQ(plain.allowed, 0.01);
    EXPECT_DOUBLE_EQ(plain.lon, 13.4);
    EXPECT_DOUBLE_EQ(plain.zoom, 14.5);
    EXPECT_DOUBLE_EQ(plain.bearing, 90);
    const SuiteTest pitched = SuiteTest::Read(suite.string(), "circle-radius", "pitched");
    EXPECT_EQ(pitched.width, 512);  // the suite's defaults
    EXPECT_DOUBLE_EQ(pitched.allowed, 0.00015);
    // The reference's map stops at zoom 20.
    EXPECT_DOUBLE_EQ(SuiteTest::Read(suite.string(), "line-width", "deep").zoom, 20);
    EXPECT_EQ(SuiteTest::List(suite.string(), "raster").size(), 1u);
    // The families the results are counted in.
    const std::pair<const char*, const char*> families[] = {{"background-opacity", "background"},
                                                            {"fill-outline-color", "fill"},
                                                            {"fill-extrusion-color", "other"},
                                                            {"line-dasharray", "line"},
                                                            {"circle-blur", "circle"},
                                                            {"raster-hue-rotate", "raster"},
                                                            {"text-font", "symbol"},
                                                            {"icon-size", "symbol"},
                                                            {"geojson", "other"},
                                                            {"linear-filter-opacity-edge", "other"},
                                                            {"line", "line"}};
    for (const auto& f : families) {
        SuiteTest t;
        t.group = f.first;
        EXPECT_EQ(t.Family(), f.second) << f.first;
    }
}

TEST(RenderSuiteProgram, RunsASuiteAndReportsEveryTest) {
    const fs::path suite = fs::path(ZQ_TEST_OUTPUT_DIR) / "render-suite-run";
    const fs::path out = fs::path(ZQ_TEST_OUTPUT_DIR) / "render-suite-run-out";
    fs::remove_all(suite);
    fs::remove_all(out);
    // A red background drawn right, one expected blue, a GeoJSON square read
    // through local:// from the suite's data folder, one skipped.
    const std::string red = R"({"version": 8, "metadata": {"test": {"width": 32, "height": 32}}, "sources": {},
        "layers": [{"id": "b", "type": "background", "paint": {"background-color": "#ff0000"}}]})";
    WriteTest(suite, "background-color/red", red);
    WriteTest(suite, "background-color/blue", red);
    fs::create_directories(suite / "data");
    std::ofstream(suite / "data" / "square.geojson")
        << R"({"type": "Polygon", "coordinates": [[[-90, -60], [90, -60], [90, 60], [-90, 60]]]})";
    WriteTest(suite, "fill-color/square", R"({"version": 8, "metadata": {"test": {"width": 32, "height": 32}},
        "sources": {"g": {"type": "geojson", "data": "local://data/square.geojson"}},
        "layers": [{"id": "b", "type": "background", "paint": {"background-color": "#ffffff"}},
                   {"id": "f", "type": "fill", "source": "g", "paint": {"fill-color": "#000000"}}]})");
    WriteTest(suite, "line-width/moving", R"({"version": 8, "metadata": {"test": {"operations": []}}, "sources": {},
        "layers": []})");
    auto flat = [](uint32_t rgba) { return Flat(32, 32, rgba); };
    ASSERT_TRUE(
        zqsuite::SuitePng::Save(flat(0xFF0000FF), (suite / "render-tests/background-color/red/expected.png").string()));
    ASSERT_TRUE(zqsuite::SuitePng::Save(flat(0x0000FFFF),
                                        (suite / "render-tests/background-color/blue/expected.png").string()));
    // At zoom 0 the world is 512 pixels wide: the square covers the whole picture.
    const PixelMatch::Image square = flat(0x000000FF);
    ASSERT_TRUE(zqsuite::SuitePng::Save(square, (suite / "render-tests/fill-color/square/expected.png").string()));
    std::ofstream(suite / "render-tests/line-width/moving/expected.png") << "";

    const std::string command = std::string(ZQ_RENDER_SUITE_BINARY) + " " + suite.string() + " " + out.string() +
                                " --jobs 2 > " + (out.string() + ".txt");
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream printed(out.string() + ".txt");
    std::stringstream text;
    text << printed.rdbuf();
    EXPECT_NE(text.str().find("\n2 passed, 1 failed, 1 skipped\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("background-color/blue: failed (100 % differ"), std::string::npos) << text.str();

    const nlohmann::json results = nlohmann::json::parse(std::ifstream(out / "results.json"));
    std::map<std::string, std::string> status;
    for (const auto& t : results["tests"]) status[t["id"]] = t["status"];
    EXPECT_EQ(status["background-color/red"], "passed");
    EXPECT_EQ(status["background-color/blue"], "failed");
    EXPECT_EQ(status["fill-color/square"], "passed");
    EXPECT_EQ(status["line-width/moving"], "skipped");
    EXPECT_EQ(results["summary"]["background"]["failed"], 1);
    for (const char* f : {"actual.png", "diff.png", "expected.png"})
        EXPECT_TRUE(fs::exists(out / "background-color/blue" / f)) << f;
    EXPECT_TRUE(fs::exists(out / "index.html"));
}
