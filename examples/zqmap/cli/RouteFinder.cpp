#include "RouteFinder.h"

#include <algorithm>
#include <cmath>

#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

namespace {

const double kPi = 3.14159265358979323846;
/// A sharper turn than this ends a drivable run: a line that doubles back
/// (both carriageways drawn as one line) or a junction.
const double kMaxTurn = 75.0 * kPi / 180.0;

double Metres(const CZQPointDouble& a, const CZQPointDouble& b) {
    const double lat = (a.y + b.y) / 2 * kPi / 180;
    const double dx = (b.x - a.x) * std::cos(lat), dy = b.y - a.y;
    return std::hypot(dx, dy) * WebMercator::MetresPerDegree();
}

CZQPointDouble PointAt(const std::vector<CZQPointDouble>& path, double metres) {
    if (path.empty()) return CZQPointDouble();
    if (metres <= 0) return path.front();
    for (size_t i = 1; i < path.size(); ++i) {
        const double d = Metres(path[i - 1], path[i]);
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

std::vector<TileFeature::Path> RouteFinder::SplitAtTurns(const TileFeature::Path& path) {
    std::vector<TileFeature::Path> runs;
    TileFeature::Path run;
    double previous = 0;
    bool havePrevious = false;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0) {
            const double lat = path[i].y * kPi / 180;
            const double east = (path[i].x - path[i - 1].x) * std::cos(lat), north = path[i].y - path[i - 1].y;
            if (east == 0 && north == 0) continue;
            const double heading = std::atan2(east, north);
            if (havePrevious) {
                double turn = std::fabs(heading - previous);
                if (turn > kPi) turn = 2 * kPi - turn;
                if (turn > kMaxTurn) {
                    runs.push_back(run);
                    run.assign(1, path[i - 1]);
                }
            }
            previous = heading;
            havePrevious = true;
        }
        run.push_back(path[i]);
    }
    if (run.size() >= 2) runs.push_back(run);
    return runs;
}

std::vector<CZQPointDouble> RouteFinder::MajorRoadNear(const TileSet& tiles, const CZQPointDouble& near,
                                                       double minMetres, std::string& roadClass) {
    const std::vector<std::vector<std::string>> tiers = {{"trunk", "primary", "secondary"}, {"motorway", "tertiary"}};
    for (const auto& tier : tiers) {
        TileFeature::Path nearest, longest;
        std::string nearestClass, longestClass;
        double nearestDistance = 0, longestLength = 0;
        for (const DecodedTile& t : tiles.Tiles()) {
            const TileLayer* roads = t.Layer("road");
            if (!roads) continue;
            for (const TileFeature& f : roads->features) {
                if (f.type != TileFeature::Line) continue;
                const std::string cls = f.PropertyOr("class", "");
                if (std::find(tier.begin(), tier.end(), cls) == tier.end()) continue;
                for (const TileFeature::Path& p : f.parts) {
                    for (const TileFeature::Path& run : SplitAtTurns(p)) {
                        const double len = LengthMetres(run);
                        if (len > longestLength) {
                            longestLength = len;
                            longest = run;
                            longestClass = cls;
                        }
                        if (len < minMetres) continue;
                        const double d = Metres(PointAt(run, len / 2), near);
                        if (nearest.empty() || d < nearestDistance) {
                            nearestDistance = d;
                            nearest = run;
                            nearestClass = cls;
                        }
                    }
                }
            }
        }
        if (nearest.size() >= 2) {
            roadClass = nearestClass;
            return nearest;
        }
        if (longest.size() >= 2) {
            roadClass = longestClass;
            return longest;
        }
    }
    roadClass.clear();
    return {};
}

double RouteFinder::LengthMetres(const std::vector<CZQPointDouble>& path) {
    double sum = 0;
    for (size_t i = 1; i < path.size(); ++i) sum += Metres(path[i - 1], path[i]);
    return sum;
}

void RouteFinder::At(const std::vector<CZQPointDouble>& path, double metres, double smoothing, CZQPointDouble& position,
                     double& bearing) {
    position = PointAt(path, metres);
    const double total = LengthMetres(path);
    const CZQPointDouble a = PointAt(path, std::max(0.0, metres - smoothing));
    const CZQPointDouble b = PointAt(path, std::min(total, metres + smoothing));
    const double lat = position.y * kPi / 180;
    const double east = (b.x - a.x) * std::cos(lat), north = b.y - a.y;
    bearing = (east == 0 && north == 0) ? 0.0 : std::atan2(east, north) * 180 / kPi;
}

}  // namespace zqmap
