// A real road of the data to drive along.
#pragma once

#include <string>
#include <vector>

#include "TileSet.h"

namespace zqmap {

/// Picks the route of `zqmap drive` and measures positions and headings
/// along it. Distances are metres on the sphere (equirectangular, exact
/// enough over a few kilometres).
class RouteFinder {
public:
    /// The longest line of the road layer among the major classes (trunk,
    /// primary, secondary, then motorway and tertiary if none); empty when
    /// the tiles hold none. `roadClass` receives its class.
    static std::vector<ZQ_Common::CZQPointDouble> LongestMajorRoad(const TileSet& tiles, std::string& roadClass);
    static double LengthMetres(const std::vector<ZQ_Common::CZQPointDouble>& path);
    /// The point `metres` along the path, and the bearing there in degrees
    /// clockwise from north, taken over `smoothing` metres either side so
    /// that a heading-up view turns smoothly at kinks.
    static void At(const std::vector<ZQ_Common::CZQPointDouble>& path, double metres, double smoothing,
                   ZQ_Common::CZQPointDouble& position, double& bearing);
};

}  // namespace zqmap
