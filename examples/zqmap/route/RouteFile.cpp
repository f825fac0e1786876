#include "RouteFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "BoundedFile.h"
#include "GeoJsonRoute.h"
#include "GpxRoute.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

std::vector<CZQPointDouble> RouteFile::Read(const std::string& path) {
    return Parse(BoundedFile::Read(path, kMaxBytes, "route"), path);
}

std::vector<CZQPointDouble> RouteFile::Parse(const std::string& text, const std::string& name) {
    size_t i = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    while (i < text.size() && std::strchr(" \t\r\n", text[i])) ++i;
    std::vector<CZQPointDouble> route;
    std::string problem;
    if (i == text.size())
        problem = "the route file is empty";
    else if (text[i] == '{' && text.size() > kMaxGeoJsonBytes)
        problem = "larger than " + BoundedFile::Size(kMaxGeoJsonBytes) + ", the most a GeoJSON route may be";
    else if (text[i] == '{')
        route = GeoJsonRoute::Parse(text, problem);
    else if (text[i] == '<')
        route = GpxRoute::Parse(text, problem);
    else
        problem = "not a route: neither GeoJSON (starting with '{') nor GPX (starting with '<')";
    if (problem.empty() && route.size() > kMaxPoints)
        problem =
            std::to_string(route.size()) + " points, more than the " + std::to_string(kMaxPoints) + " a route may have";
    if (problem.empty()) {
        for (size_t k = 0; k < route.size(); ++k) {
            const CZQPointDouble& p = route[k];
            if (p.x < -180 || p.x > 180 || std::fabs(p.y) > WebMercator::MaxLatitude()) {
                std::ostringstream s;
                s << "point " << k + 1 << " (" << p.x << ", " << p.y
                  << ") lies outside longitude -180..180 or latitude -85.05..85.05";
                problem = s.str();
                break;
            }
        }
    }
    if (problem.empty() && route.size() < 2)
        problem = "a route needs at least 2 points, this one has " + std::to_string(route.size());
    if (!problem.empty()) throw ZqmapError::AboutFile(name, problem);
    return route;
}

// Compares the bounding box of each stretch with b; touching edges count. An empty route gives
// false.
bool RouteFile::Meets(const std::vector<CZQPointDouble>& route, const ZQ_Common::CZQRectDouble& b) {
    for (size_t i = 0; i < route.size(); ++i) {
        const CZQPointDouble& a = route[i];
        // The last point is paired with itself, so a route of one point is still tested.
        const CZQPointDouble& c = route[i + 1 < route.size() ? i + 1 : i];
        if (std::max(a.x, c.x) >= b.minX && std::min(a.x, c.x) <= b.maxX && std::max(a.y, c.y) >= b.minY &&
            std::min(a.y, c.y) <= b.maxY)
            return true;
    }
    return false;
}

}  // namespace zqmap
