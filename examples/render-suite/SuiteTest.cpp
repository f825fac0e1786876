#include "SuiteTest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "ZQTrunc.h"

namespace zqsuite {

using nlohmann::json;

namespace {

bool Begins(const std::string& s, const char* p) { return s.compare(0, std::char_traits<char>::length(p), p) == 0; }

// A group of the family: the family's name alone or followed by '-' and the
// property ("line-width"), so "linear-filter-…" is not a line test.
bool OfFamily(const std::string& group, const char* family) {
    const size_t n = std::char_traits<char>::length(family);
    return Begins(group, family) && (group.size() == n || group[n] == '-');
}

double Number(const json& o, const char* key, double fallback) {
    return o.is_object() && o.contains(key) && o[key].is_number() ? o[key].get<double>() : fallback;
}

/// The layer types and source types the engine draws.
const std::set<std::string> kLayerTypes = {"background", "fill", "line", "circle", "symbol", "raster"};
const std::set<std::string> kSourceTypes = {"vector", "geojson", "raster"};

}  // namespace

std::string SuiteTest::Family() const {
    for (const char* f : {"background", "fill", "line", "circle", "raster"})
        if (OfFamily(group, f) && !OfFamily(group, "fill-extrusion")) return f;
    if (OfFamily(group, "symbol") || OfFamily(group, "text") || OfFamily(group, "icon")) return "symbol";
    return "other";
}

SuiteTest SuiteTest::Read(const std::string& suite, const std::string& group, const std::string& name) {
    SuiteTest t;
    t.group = group;
    t.name = name;
    t.folder = suite + "/render-tests/" + group + "/" + name;
    std::ifstream in(t.folder + "/style.json");
    json style;
    try {
        in >> style;
    } catch (const json::exception& e) {
        t.skip = "style.json cannot be read: " + std::string(e.what());
        return t;
    }
    const json meta = style.contains("metadata") && style["metadata"].is_object() && style["metadata"].contains("test")
                          ? style["metadata"]["test"]
                          : json::object();
    t.width = ZQ_Common::ZQTrunc(Number(meta, "width", 512));
    t.height = ZQ_Common::ZQTrunc(Number(meta, "height", 512));
    t.pixelRatio = Number(meta, "pixelRatio", 1);
    t.allowed = Number(meta, "allowed", Number(meta, "diff", 0.00015));
    if (style.contains("center") && style["center"].is_array() && style["center"].size() == 2) {
        t.lon = style["center"][0].is_number() ? style["center"][0].get<double>() : 0;
        t.lat = style["center"][1].is_number() ? style["center"][1].get<double>() : 0;
    }
    // The suite's pictures were drawn by a map whose zoom ranges from 0 to
    // 20, its default limits: a style asking for more is drawn at 20.
    t.zoom = std::min(std::max(Number(style, "zoom", 0), 0.0), 20.0);
    t.bearing = Number(style, "bearing", 0);
    t.pitch = Number(style, "pitch", 0);

    std::vector<std::string> why;
    if (!std::filesystem::exists(t.folder + "/expected.png")) why.push_back("no expected.png");
    if (meta.contains("operations")) why.push_back("operations (runtime styling through a live map)");
    if (t.pitch != 0) why.push_back("pitch (the engine's perspective is another projection)");
    if (t.pixelRatio != 1) why.push_back("pixelRatio " + json(t.pixelRatio).dump() + " (the engine draws at ratio 1)");
    for (const char* debug : {"collisionDebug", "showOverdrawInspector", "debug"})
        if (meta.contains(debug) && meta[debug] == true) why.push_back(std::string(debug) + " (a debug drawing)");
    if (meta.contains("classes") || style.contains("classes"))
        why.push_back("style classes (no longer in the style specification)");
    std::set<std::string> layerTypes, sourceTypes;
    if (style.contains("layers") && style["layers"].is_array())
        for (const json& l : style["layers"]) {
            if (!l.is_object()) continue;
            if (l.contains("type") && l["type"].is_string() && !kLayerTypes.count(l["type"].get<std::string>()))
                layerTypes.insert(l["type"].get<std::string>());
            if (l.contains("ref"))
                t.notes.push_back("layer '" + l.value("id", std::string()) +
                                  "' uses 'ref', which the style specification no longer defines");
        }
    if (style.contains("sources") && style["sources"].is_object())
        for (const auto& kv : style["sources"].items()) {
            const json& s = kv.value();
            if (!s.is_object()) continue;
            const std::string type = s.value("type", std::string());
            if (!kSourceTypes.count(type)) sourceTypes.insert(type.empty() ? "(no type)" : type);
            if (type == "geojson" && s.value("cluster", false)) why.push_back("clustered GeoJSON sources");
        }
    for (const std::string& l : layerTypes) why.push_back(l + " layers (not drawn by the engine)");
    for (const std::string& s : sourceTypes) why.push_back(s + " sources (not read by the engine)");
    std::string skip;
    for (const std::string& w : why) skip += (skip.empty() ? "" : "; ") + w;
    t.skip = skip;
    return t;
}

std::vector<SuiteTest> SuiteTest::List(const std::string& suite, const std::string& filter) {
    std::vector<std::pair<std::string, std::string>> names;
    std::error_code ec;
    for (const auto& g : std::filesystem::directory_iterator(suite + "/render-tests", ec)) {
        if (!g.is_directory()) continue;
        for (const auto& t : std::filesystem::directory_iterator(g.path(), ec))
            if (t.is_directory() && std::filesystem::exists(t.path() / "style.json"))
                names.emplace_back(g.path().filename().string(), t.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<SuiteTest> tests;
    for (const auto& n : names)
        if (filter.empty() || (n.first + "/" + n.second).find(filter) != std::string::npos)
            tests.push_back(Read(suite, n.first, n.second));
    return tests;
}

}  // namespace zqsuite
