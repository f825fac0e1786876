#include "TileEventText.h"

namespace zqmap {

namespace {

std::string Mib(size_t bytes) {
    const size_t tenths = (bytes * 10 + (size_t(1) << 19)) >> 20;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

}  // namespace

std::string TileEventText(const TileEvent& e) {
    switch (e.kind) {
        case TileEvent::BrokenTile: return e.origin + ": " + e.problem + "; skipped";
        case TileEvent::FeatureLost: return e.origin + ": " + e.problem;
        case TileEvent::SourceFailed: return e.problem;
        case TileEvent::OverBudget: {
            std::string names;
            for (const std::string& t : e.tiles) names += (names.empty() ? "" : ", ") + t;
            if (e.tileCount > e.tiles.size()) names += " and " + std::to_string(e.tileCount - e.tiles.size()) + " more";
            const bool one = e.tileCount == 1;
            return names + (one ? ": decodes to " : ": decode to ") + Mib(e.bytes) + (one ? "" : " together") +
                   ", more than the tile cache's budget of " + Mib(e.budget) +
                   "; drawn, and held beyond the budget while in view (a larger --cache-mb keeps such tiles cached)";
        }
    }
    return e.problem;
}

}  // namespace zqmap
