#include "BlankMapWarning.h"

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <vector>

#include "InstallPaths.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Style/StyleError.h"

namespace zqmap {

namespace {

std::string List(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

std::string BlankMapWarning::NoTile(const TileStore& store) {
    if (!store.Tiles().empty()) return "";
    std::ostringstream s;
    s << "the view holds no tile of " << store.Path();
    const SourceInfo& info = store.Info();
    if (info.hasBounds)
        s << std::fixed << std::setprecision(6) << " (its tiles cover " << info.bounds.minX << "," << info.bounds.minY
          << " .. " << info.bounds.maxX << "," << info.bounds.maxY << " lon,lat)";
    s << "; the picture is the background alone";
    return s.str();
}

std::string BlankMapWarning::NoSourceLayer(const std::set<std::string>& layers, const zqstyle::StyleDocument& style) {
    // In name order, as the tiles' layers are.
    std::vector<std::string> wanted = style.SourceLayers();
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.empty() || layers.empty()) return "";
    for (const std::string& w : wanted)
        if (layers.count(w)) return "";
    // The installed styles that draw these tiles, loaded only now that one is wanted.
    std::vector<std::string> matching;
    for (const std::string& name : InstallPaths::StyleNames()) {
        const std::string path = InstallPaths::Style(name);
        if (SameFile(path, style.File())) continue;
        try {
            const zqstyle::StyleDocument other = zqstyle::StyleDocument::Load(path, MapScene::StyleOptions());
            for (const std::string& w : other.SourceLayers())
                if (layers.count(w)) {
                    matching.push_back(name);
                    break;
                }
        } catch (const zqstyle::StyleError&) {
            // A style that does not load matches nothing.
        }
    }
    std::string s = "the tiles hold none of the source layers " + style.File() + " draws (the style: " + List(wanted) +
                    "; the tiles: " + List(std::vector<std::string>(layers.begin(), layers.end())) +
                    "); the picture is the background alone";
    if (matching.size() == 1)
        s += "; the installed style " + matching.front() + " draws these tiles (--style " + matching.front() + ")";
    else if (!matching.empty())
        s += "; the installed styles " + List(matching) + " draw these tiles (--style " + matching.front() + ")";
    return s;
}

void BlankMapWarning::Check(const TileStore& store, const zqstyle::StyleDocument& style, std::ostream& err) {
    const std::string tile = NoTile(store);
    if (!tile.empty()) {
        if (!m_saidTile) err << "zqmap: warning: " << tile << "\n";
        m_saidTile = true;
        return;
    }
    if (m_saidLayers) return;
    std::set<std::string> layers;
    for (const auto& t : store.Tiles())
        for (const TileLayer& l : t->layers) layers.insert(l.name);
    const std::string problem = NoSourceLayer(layers, style);
    if (!problem.empty()) err << "zqmap: warning: " << problem << "\n";
    m_saidLayers = !problem.empty();
}

}  // namespace zqmap
