#include "StyleCommand.h"

#include <iomanip>
#include <set>
#include <sstream>

#include "CommandSetup.h"
#include "ZQ_Common/Scene/MapScene.h"

namespace zqmap {

const std::vector<Option>& StyleOptions() {
    static const std::vector<Option> o = {kStyle, kTiles, {"zoom", "Z", "zoom level, 0 to 22 (default 15)"}, kLang};
    return o;
}

int StyleCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandSetup setup("style",
                       "Lists the layers of a style with the features each matches in the tiles at the zoom, the "
                       "source layers the tiles lack, and what the style uses that zqmap does not draw.",
                       StyleOptions(), args, out);
    if (setup.HelpShown()) return 0;
    const double zoom = setup.Line().Number("zoom", 15, 0, 22);
    const std::string& lang = setup.ReadLanguage();
    // The warnings are this command's output, listed below, not noise.
    std::ostringstream quiet;
    const zqstyle::StyleDocument& style = setup.LoadStyle(quiet);
    TileSet tiles;
    setup.LoadTiles(tiles, err);
    MapScene scene(tiles, style, lang);
    scene.Build();
    const double styleZoom = MapScene::StyleZoom(zoom);

    std::set<std::string> present;
    for (const DecodedTile& t : tiles.Tiles())
        for (const TileLayer& l : t.layers) present.insert(l.name);
    size_t drawn = 0;
    std::ostringstream rows;
    for (const auto& [layer, matching] : scene.LayerFeatures(styleZoom)) {
        const zqstyle::StyleLayer& l = *layer;
        rows << "  " << std::left << std::setw(34) << l.id << std::setw(11) << l.typeName << std::setw(20)
             << (l.sourceLayer.empty() ? "-" : l.sourceLayer) << std::right;
        if (l.type == zqstyle::StyleLayer::Background) {
            rows << std::setw(9) << "-";
        } else if (!l.visible) {
            rows << "   hidden (visibility none)";
        } else if (!l.VisibleAt(styleZoom)) {
            rows << "   not at this zoom";
        } else {
            rows << std::setw(9) << matching;
            if (matching > 0) ++drawn;
        }
        rows << "\n";
    }
    out << "style:   " << style.File() << (style.Name().empty() ? "" : " (" + style.Name() + ")") << "\n";
    out << "layers:  " << style.Layers().size() << " of the types zqmap draws, " << drawn << " with features at zoom "
        << zoom << " (style zoom " << styleZoom << ")\n";
    out << "  " << std::left << std::setw(34) << "layer" << std::setw(11) << "type" << std::setw(20) << "source layer"
        << std::right << std::setw(9) << "features"
        << "\n"
        << rows.str();
    std::vector<std::string> missing;
    for (const std::string& s : style.SourceLayers())
        if (!present.count(s)) missing.push_back(s);
    if (!missing.empty()) {
        out << "source layers the tiles lack:";
        for (const std::string& m : missing) out << " " << m;
        out << "\n";
    }
    const size_t warnings = style.Warnings().size() + scene.Warnings().size();
    out << "warnings: " << warnings << "\n";
    for (const std::string& w : style.Warnings()) out << "  " << w << "\n";
    for (const std::string& w : scene.Warnings()) out << "  " << w << "\n";
    return 0;
}

}  // namespace zqmap
