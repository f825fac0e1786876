// A style document (version 8 of the JSON style format), loaded and compiled.
#pragma once

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ZQ_Common/Style/StyleError.h"
#include "ZQ_Common/Style/StyleLayer.h"
#include "ZQ_Common/Style/StyleProperty.h"
#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

/// Reads a style once: its sources, sprite and layers, every filter and
/// property compiled (StyleCompiler). What cannot be drawn is a warning,
/// listed once each with its layer id and property: an unknown property,
/// a value of the wrong type, an unknown operator, a layer type that is not
/// drawn (raster, hillshade, fill-extrusion, heatmap, …). Only a document
/// that cannot be read at all throws StyleError.
///
/// Limits: a style file is at most kMaxBytes, its JSON nests at most
/// JsonReader::kMaxDepth levels and it has at most kMaxLayers layers;
/// past any of them it is refused (StyleError naming the limit). At most
/// kMaxWarnings warnings are listed, then one line counting the rest.
/// Load and Parse throw StyleError or std::bad_alloc, nothing else.
///
/// Properties of the host's own: a host that reads properties the format
/// does not define (a route colour, a sky colour) declares them in
/// Options::custom with their kind. They are compiled like any other
/// (constants, zoom functions, expressions) and read with
/// StyleLayer::Custom(name) on layers, or Root(name) for members of the
/// document's root object, and are not reported as unknown.
class ZQ_STYLE_API StyleDocument {
public:
    static constexpr long kMaxBytes = 16l << 20;
    static constexpr size_t kMaxLayers = 10000;
    static constexpr size_t kMaxWarnings = 1000;

    struct Options {
        /// Layer properties of the host's own, with their kinds.
        std::vector<std::pair<std::string, StyleProperty::Kind>> custom;
        /// Root members of the host's own (objects of properties, such as
        /// "sky"): their properties are compiled as Root("sky.sky-color").
        std::vector<std::pair<std::string, StyleProperty::Kind>> rootCustom;
    };
    struct Source {
        std::string name;
        std::string type;
        std::string url;
        std::vector<std::string> tiles;
        /// The zooms the source holds tiles for ("minzoom", "maxzoom"; 0 and
        /// 24 when not given): the tile store reads no other, and magnifies
        /// the highest past its own zoom.
        int minZoom = 0;
        int maxZoom = 24;
        /// The credit the source asks for, as written (it may hold HTML).
        std::string attribution;
        /// "xyz" (rows from the north, the default) or "tms" (from the south).
        std::string scheme = "xyz";
        /// GeoJSON sources: `data`, either a URL or path (dataInline false)
        /// or the GeoJSON object itself as JSON text.
        std::string data;
        bool dataInline = false;
        /// GeoJSON sources: the tile buffer and the simplification tolerance,
        /// both in pixels of a 512-pixel tile.
        double buffer = 128;
        double tolerance = 0.375;
        /// Raster sources: the pixels across a tile (`tileSize`, 512 unless given).
        int tileSize = 512;
    };

    /// Reads and compiles the file. Throws StyleError naming the file.
    static StyleDocument Load(const std::string& path, const Options& options = Options());
    /// The same from text; `name` stands for the file in messages, and
    /// relative sprite paths are resolved against `directory`.
    static StyleDocument Parse(const std::string& text, const std::string& name, const std::string& directory,
                               const Options& options = Options());

    const std::string& Name() const { return m_name; }
    /// The file it came from (or the name given to Parse) and its folder.
    const std::string& File() const { return m_file; }
    const std::string& Directory() const { return m_directory; }
    const std::vector<StyleLayer>& Layers() const { return m_layers; }
    const std::vector<Source>& Sources() const { return m_sources; }
    /// The `sprite` member as written ("" when none).
    const std::string& Sprite() const { return m_sprite; }
    /// One line per problem, in document order, each once.
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    /// The source layers the drawn layers read, each once, in document order.
    std::vector<std::string> SourceLayers() const;
    /// A compiled root member of the host's own ("sky.sky-color"), or null.
    const StyleExpression* Root(const std::string& name) const;

private:
    static StyleDocument Read(const std::string& text, const std::string& name, const std::string& directory,
                              const Options& options);
    void Warn(const std::string& message);

    std::string m_name;
    std::string m_file;
    std::string m_directory;
    std::string m_sprite;
    std::vector<Source> m_sources;
    std::vector<StyleLayer> m_layers;
    std::vector<std::string> m_warnings;
    /// The warnings listed so far, to list each once (only while reading).
    std::unordered_set<std::string> m_warned;
    size_t m_unlisted = 0;
    std::vector<std::pair<std::string, StyleExpression>> m_root;
};

}  // namespace zqstyle
