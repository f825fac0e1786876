// A real road of the data to drive along.
#pragma once

#include <string>
#include <vector>

#include "ZQ_Common/Tiles/TileSet.h"

namespace zqmap {

/// Picks the route of `zqmap drive` and measures positions and headings
/// along it. Distances are metres on the sphere (equirectangular, exact
/// enough over a few kilometres).
class RouteFinder {
public:
    /// A run without sharp turns of a line of the road layer among the major
    /// classes (trunk, primary, secondary; else motorway and tertiary): of
    /// the runs at least `minMetres` long, the one whose middle lies nearest
    /// `near`; the longest run when none is that long; empty when the tiles
    /// hold no such road. `roadClass` receives its class.
    static std::vector<ZQ_Common::CZQPointDouble> MajorRoadNear(const TileSet& tiles,
                                                                const ZQ_Common::CZQPointDouble& near, double minMetres,
                                                                std::string& roadClass);
    /// The path cut at every turn sharper than 75 degrees.
    static std::vector<TileFeature::Path> SplitAtTurns(const TileFeature::Path& path);
    static double LengthMetres(const std::vector<ZQ_Common::CZQPointDouble>& path);
    /// The point `metres` along the path, and the bearing there in degrees
    /// clockwise from north, taken over `smoothing` metres either side so
    /// that a heading-up view turns smoothly at kinks.
    static void At(const std::vector<ZQ_Common::CZQPointDouble>& path, double metres, double smoothing,
                   ZQ_Common::CZQPointDouble& position, double& bearing);
};

}  // namespace zqmap
