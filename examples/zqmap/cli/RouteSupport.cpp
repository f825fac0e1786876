#include "RouteSupport.h"

#include "route/RouteFile.h"

namespace zqmap {

const Option kRoute{"route", "FILE",
                    "a route to draw above the roads: GeoJSON (a LineString, or a Feature or FeatureCollection "
                    "with one) or GPX (a track or route)"};

std::vector<ZQ_Common::CZQPointDouble> LoadRoute(const CommandLine& cl, const TileStore& store, std::ostream& err) {
    if (!cl.Has("route")) return {};
    const std::string path = cl.Text("route", "");
    std::vector<ZQ_Common::CZQPointDouble> route = RouteFile::Read(path);
    // A store without bounds skips the test, so no warning is given then.
    if (store.Info().hasBounds && !RouteFile::Meets(route, store.Info().bounds))
        err << "zqmap: warning: " << path << ": the route lies outside the tiles; the map draws without it in view\n";
    return route;
}

}  // namespace zqmap
