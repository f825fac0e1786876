/*
 * Chooses a route from the decoded tiles and turns a distance along it into a position and a
 * heading. The search scans each tile's road layer and returns a copy of the longest single path,
 * without joining pieces across tiles. Its result is then passed to the measuring functions, which
 * keep no state and walk the path from its start on each call.
 */
#include "RouteFinder.h"

#include <algorithm>
#include <cmath>

#include "WebMercator.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

namespace {

const double kPi = 3.14159265358979323846;

// Shrinks the longitude difference by the cosine of the mean latitude: at 60 degrees north, one
// degree east counts as half a degree north.
double Metres(const CZQPointDouble& a, const CZQPointDouble& b) {
    const double lat = (a.y + b.y) / 2 * kPi / 180;
    const double dx = (b.x - a.x) * std::cos(lat), dy = b.y - a.y;
    return std::hypot(dx, dy) * WebMercator::MetresPerDegree();
}

// Uses up the distance segment by segment: 250 m along segments of 100 m leaves 50 m for the
// third, so t is 0.5. Distances outside the path give its first or last point.
CZQPointDouble PointAt(const std::vector<CZQPointDouble>& path, double metres) {
    if (path.empty()) return CZQPointDouble();
    if (metres <= 0) return path.front();
    for (size_t i = 1; i < path.size(); ++i) {
        const double d = Metres(path[i - 1], path[i]);
        // Requiring d above zero keeps repeated points from causing a division by zero.
        if (metres <= d && d > 0) {
            const double t = metres / d;
            return CZQPointDouble(path[i - 1].x + t * (path[i].x - path[i - 1].x),
                                  path[i - 1].y + t * (path[i].y - path[i - 1].y));
        }
        metres -= d;
    }
    return path.back();
}

}  // namespace

std::vector<CZQPointDouble> RouteFinder::LongestMajorRoad(const TileSet& tiles, std::string& roadClass) {
    const std::vector<std::vector<std::string>> tiers = {{"trunk", "primary", "secondary"}, {"motorway", "tertiary"}};
    for (const auto& tier : tiers) {
        const TileFeature::Path* best = nullptr;
        double bestLength = 0;
        for (const DecodedTile& t : tiles.Tiles()) {
            const TileLayer* roads = t.Layer("road");
            if (!roads) continue;
            for (const TileFeature& f : roads->features) {
                if (f.type != TileFeature::Line) continue;
                const std::string cls = f.PropertyOr("class", "");
                if (std::find(tier.begin(), tier.end(), cls) == tier.end()) continue;
                for (const TileFeature::Path& p : f.parts) {
                    const double len = LengthMetres(p);
                    if (len > bestLength) {
                        bestLength = len;
                        best = &p;
                        roadClass = cls;
                    }
                }
            }
        }
        // The second tier is searched only when the first yields no path longer than zero.
        if (best) return *best;
    }
    roadClass.clear();
    return {};
}

double RouteFinder::LengthMetres(const std::vector<CZQPointDouble>& path) {
    double sum = 0;
    for (size_t i = 1; i < path.size(); ++i) sum += Metres(path[i - 1], path[i]);
    return sum;
}

void RouteFinder::At(const std::vector<CZQPointDouble>& path, double metres, double smoothing,
                     CZQPointDouble& position, double& bearing) {
    position = PointAt(path, metres);
    const double total = LengthMetres(path);
    // Both samples are clamped to the path, so near an end the window becomes one-sided.
    const CZQPointDouble a = PointAt(path, std::max(0.0, metres - smoothing));
    const CZQPointDouble b = PointAt(path, std::min(total, metres + smoothing));
    const double lat = position.y * kPi / 180;
    const double east = (b.x - a.x) * std::cos(lat), north = b.y - a.y;
    // East goes first so that 0 is north and due east is 90; westward headings are negative, down
    // to -180.
    bearing = (east == 0 && north == 0) ? 0.0 : std::atan2(east, north) * 180 / kPi;
}

}  // namespace zqmap
