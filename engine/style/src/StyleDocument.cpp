#include "ZQ_Common/Style/StyleDocument.h"

#include <algorithm>

#include "JsonReader.h"
#include "JsonRelease.h"

#include <sys/stat.h>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "StyleCompiler.h"

namespace zqstyle {

using nlohmann::json;

namespace {

StyleLayer::Type TypeOf(const std::string& t) {
    if (t == "background") return StyleLayer::Background;
    if (t == "fill") return StyleLayer::Fill;
    if (t == "line") return StyleLayer::Line;
    if (t == "symbol") return StyleLayer::Symbol;
    if (t == "circle") return StyleLayer::Circle;
    if (t == "raster") return StyleLayer::Raster;
    return StyleLayer::Other;
}

int LayerBit(StyleLayer::Type t) {
    switch (t) {
        case StyleLayer::Background: return StyleProperty::Background;
        case StyleLayer::Fill: return StyleProperty::Fill;
        case StyleLayer::Line: return StyleProperty::Line;
        case StyleLayer::Symbol: return StyleProperty::Symbol;
        case StyleLayer::Circle: return StyleProperty::Circle;
        case StyleLayer::Raster: return StyleProperty::Raster;
        default: return 0;
    }
}

}  // namespace

void StyleDocument::Warn(const std::string& message) {
    if (m_warned.count(message)) return;
    if (m_warnings.size() >= kMaxWarnings) {
        ++m_unlisted;
        return;
    }
    m_warned.insert(message);
    m_warnings.push_back(message);
}

StyleDocument StyleDocument::Load(const std::string& path, const Options& options) {
    // A device or a folder is no style, and a style is not gigabytes: nothing
    // a path names can make the load hang.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw StyleError(path + ": cannot open the style");
    if (!S_ISREG(st.st_mode)) throw StyleError(path + ": not a file");
    if (st.st_size > kMaxBytes)
        throw StyleError(path + ": larger than " + std::to_string(kMaxBytes >> 20) + " MiB, the most a style may be");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw StyleError(path + ": cannot open the style");
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) throw StyleError(path + ": cannot read the style");
    const size_t slash = path.find_last_of('/');
    return Parse(s.str(), path, slash == std::string::npos ? "." : path.substr(0, slash), options);
}

StyleDocument StyleDocument::Parse(const std::string& text, const std::string& name, const std::string& directory,
                                   const Options& options) {
    try {
        return Read(text, name, directory, options);
    } catch (const StyleError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        // Nothing the document holds may end the program: whatever the
        // reading code did not foresee is a style that cannot be read.
        throw StyleError(name + ": cannot be read (" + e.what() + ")");
    }
}

StyleDocument StyleDocument::Read(const std::string& text, const std::string& name, const std::string& directory,
                                  const Options& options) {
    json root;
    const JsonRelease release(root);
    std::string error;
    if (!JsonReader::Parse(text, root, error)) throw StyleError(name + ":" + error);
    if (!root.is_object()) throw StyleError(name + ": a style is a JSON object");
    if (!root.contains("version") || !root["version"].is_number() || root["version"].get<double>() != 8)
        throw StyleError(
            name + ": only version 8 styles are supported" +
            (root.contains("version") ? " (this is version " + root["version"].dump() + ")" : " (no version given)"));
    if (!root.contains("layers") || !root["layers"].is_array())
        throw StyleError(name + ": the style has no layers array");
    if (root["layers"].size() > kMaxLayers)
        throw StyleError(name + ": " + std::to_string(root["layers"].size()) + " layers, more than the " +
                         std::to_string(kMaxLayers) + " a style may have");

    StyleDocument d;
    d.m_file = name;
    d.m_directory = directory;
    if (root.contains("name") && root["name"].is_string()) d.m_name = root["name"].get<std::string>();
    if (root.contains("sprite")) {
        if (root["sprite"].is_string())
            d.m_sprite = root["sprite"].get<std::string>();
        else
            d.Warn("style: 'sprite' is no string; no icons are drawn");
    }
    if (root.contains("sources") && root["sources"].is_object()) {
        for (auto it = root["sources"].begin(); it != root["sources"].end(); ++it) {
            Source s;
            s.name = it.key();
            const json& v = it.value();
            if (v.is_object()) {
                if (v.contains("type") && v["type"].is_string()) s.type = v["type"].get<std::string>();
                if (v.contains("url") && v["url"].is_string()) s.url = v["url"].get<std::string>();
                if (v.contains("tiles") && v["tiles"].is_array())
                    for (const json& t : v["tiles"])
                        if (t.is_string()) s.tiles.push_back(t.get<std::string>());
                if (v.contains("attribution") && v["attribution"].is_string())
                    s.attribution = v["attribution"].get<std::string>();
                if (v.contains("scheme") && v["scheme"].is_string()) s.scheme = v["scheme"].get<std::string>();
                if (v.contains("data")) {
                    s.dataInline = !v["data"].is_string();
                    s.data = s.dataInline ? v["data"].dump() : v["data"].get<std::string>();
                }
                if (v.contains("buffer") && v["buffer"].is_number()) s.buffer = v["buffer"].get<double>();
                if (v.contains("tolerance") && v["tolerance"].is_number()) s.tolerance = v["tolerance"].get<double>();
                if (v.contains("tileSize") && v["tileSize"].is_number_integer()) s.tileSize = v["tileSize"].get<int>();
                for (const char* key : {"minzoom", "maxzoom"}) {
                    if (!v.contains(key) || !v[key].is_number()) continue;
                    const double z = v[key].get<double>();
                    const int whole = z >= 0 && z <= 24 ? static_cast<int>(z) : (z > 24 ? 24 : 0);
                    (key[1] == 'i' ? s.minZoom : s.maxZoom) = whole;
                }
                // The style specification's default for GeoJSON sources.
                if (s.type == "geojson" && !(v.contains("maxzoom") && v["maxzoom"].is_number())) s.maxZoom = 18;
            }
            d.m_sources.push_back(s);
        }
    }
    for (const auto& rc : options.rootCustom) {
        const size_t dot = rc.first.find('.');
        if (dot == std::string::npos) continue;
        const std::string object = rc.first.substr(0, dot), property = rc.first.substr(dot + 1);
        if (!root.contains(object) || !root[object].is_object() || !root[object].contains(property)) continue;
        std::vector<std::string> warnings;
        StyleCompiler c(rc.first, warnings);
        StyleExpression e = c.Value(root[object][property], rc.second);
        for (const std::string& w : warnings) d.Warn(w);
        if (!e.IsEmpty()) d.m_root.emplace_back(rc.first, std::move(e));
    }

    std::map<std::string, const json*> byId;
    std::set<std::string> warnedTypes;
    size_t index = 0;
    for (const json& l : root["layers"]) {
        const std::string where = "layer " + std::to_string(index++);
        if (!l.is_object()) {
            d.Warn(where + ": a layer is no object; skipped");
            continue;
        }
        StyleLayer layer;
        layer.id = l.contains("id") && l["id"].is_string() ? l["id"].get<std::string>() : where;
        const std::string at = "layer '" + layer.id + "'";
        if (byId.count(layer.id)) d.Warn(at + ": a second layer of this id");
        byId[layer.id] = &l;
        // A layer with "ref" takes type, source, source layer, zoom range,
        // filter and layout from the layer it names.
        const json* base = &l;
        if (l.contains("ref")) {
            auto it = l["ref"].is_string() ? byId.find(l["ref"].get<std::string>()) : byId.end();
            if (it == byId.end()) {
                d.Warn(at + ": 'ref' names no earlier layer; skipped");
                continue;
            }
            base = it->second;
        }
        auto member = [&](const char* key) -> const json* {
            if (base->contains(key)) return &(*base)[key];
            return nullptr;
        };
        const json* type = member("type");
        if (!type || !type->is_string()) {
            d.Warn(at + ": no type; skipped");
            continue;
        }
        layer.typeName = type->get<std::string>();
        layer.type = TypeOf(layer.typeName);
        if (layer.type == StyleLayer::Other) {
            d.Warn(at + ": layers of type '" + layer.typeName + "' are not drawn");
            continue;
        }
        if (const json* s = member("source"); s && s->is_string()) layer.source = s->get<std::string>();
        if (const json* s = member("source-layer"); s && s->is_string()) layer.sourceLayer = s->get<std::string>();
        // A GeoJSON source holds one layer: its layers name none.
        const bool geojson = std::any_of(d.m_sources.begin(), d.m_sources.end(), [&](const Source& src) {
            return src.name == layer.source && src.type == "geojson";
        });
        if (layer.type != StyleLayer::Background && layer.type != StyleLayer::Raster && layer.sourceLayer.empty() &&
            !geojson) {
            d.Warn(at + ": no 'source-layer'; skipped");
            continue;
        }
        for (const char* key : {"minzoom", "maxzoom"}) {
            const json* z = l.contains(key) ? &l[key] : member(key);
            if (!z) continue;
            if (!z->is_number()) {
                d.Warn(at + ": '" + key + "' is no number; ignored");
                continue;
            }
            (key[1] == 'i' ? layer.minzoom : layer.maxzoom) = z->get<double>();
        }
        if (const json* f = member("filter")) {
            std::vector<std::string> warnings;
            StyleCompiler c(at + " filter", warnings);
            layer.filter = c.Filter(*f);
            for (const std::string& w : warnings) d.Warn(w);
        }

        // What the document sets; the rest reads the table's defaults.
        const int bit = LayerBit(layer.type);
        for (const char* section : {"layout", "paint"}) {
            const json* props = section[0] == 'l' ? member("layout") : (l.contains("paint") ? &l["paint"] : nullptr);
            if (!props) continue;
            if (!props->is_object()) {
                d.Warn(at + ": '" + section + "' is no object; ignored");
                continue;
            }
            for (auto it = props->begin(); it != props->end(); ++it) {
                const std::string& name = it.key();
                const std::string pat = at + " " + name;
                bool custom = false;
                for (const auto& c : options.custom) {
                    if (c.first != name) continue;
                    std::vector<std::string> warnings;
                    StyleCompiler compiler(pat, warnings);
                    StyleExpression e = compiler.Value(it.value(), c.second);
                    for (const std::string& w : warnings) d.Warn(w);
                    if (!e.IsEmpty()) layer.SetCustom(name, std::move(e));
                    custom = true;
                }
                if (custom) continue;
                StyleProperty::Id id;
                const StyleProperty* p = StyleProperty::Find(name, id);
                if (!p || !(p->layers & bit)) {
                    if (!StyleProperty::Harmless(name)) d.Warn(pat + ": unsupported property");
                    continue;
                }
                const bool layout = p->section == StyleProperty::Layout;
                if (layout != (section[0] == 'l'))
                    d.Warn(pat + ": a " + (layout ? "layout" : "paint") + " property under '" + section + "'");
                std::vector<std::string> warnings;
                StyleCompiler compiler(pat, warnings);
                StyleExpression e = compiler.Value(it.value(), p->kind, p->values);
                for (const std::string& w : warnings) d.Warn(w);
                if (e.IsEmpty()) continue;
                if (p->expressions != StyleProperty::DataDriven && e.FeatureDependent()) {
                    d.Warn(pat + ": does not depend on feature data; the default is used");
                    continue;
                }
                if (p->expressions == StyleProperty::Constant && e.ZoomDependent()) {
                    d.Warn(pat + ": does not depend on the zoom; the default is used");
                    continue;
                }
                layer.SetProperty(id, std::move(e));
                if (id == StyleProperty::Visibility)
                    layer.visible = layer.Enum<StyleProperty::Visibility>(StyleContext()) != StyleVisibility::Hidden;
            }
        }
        d.m_layers.push_back(std::move(layer));
    }
    if (d.m_unlisted > 0)
        d.m_warnings.push_back("style: " + std::to_string(d.m_unlisted) + " more warnings not listed");
    d.m_warned.clear();
    return d;
}

std::vector<std::string> StyleDocument::SourceLayers() const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const StyleLayer& l : m_layers)
        if (!l.sourceLayer.empty() && seen.insert(l.sourceLayer).second) out.push_back(l.sourceLayer);
    return out;
}

const StyleExpression* StyleDocument::Root(const std::string& name) const {
    for (const auto& r : m_root)
        if (r.first == name) return &r.second;
    return nullptr;
}

}  // namespace zqstyle
