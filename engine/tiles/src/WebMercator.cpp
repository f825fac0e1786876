#include "ZQ_Common/Tiles/WebMercator.h"

#include <cmath>

namespace zqmap {

namespace {
const double kPi = 3.14159265358979323846;
}

double WebMercator::TileXToLon(double x, int z) { return x / std::ldexp(1.0, z) * 360.0 - 180.0; }

double WebMercator::TileYToLat(double y, int z) {
    const double n = kPi * (1.0 - 2.0 * y / std::ldexp(1.0, z));
    return std::atan(std::sinh(n)) * 180.0 / kPi;
}

double WebMercator::LonToTileX(double lon, int z) { return (lon + 180.0) / 360.0 * std::ldexp(1.0, z); }

double WebMercator::LatToTileY(double lat, int z) {
    const double r = lat * kPi / 180.0;
    return (1.0 - std::log(std::tan(r) + 1.0 / std::cos(r)) / kPi) / 2.0 * std::ldexp(1.0, z);
}

ZQ_Common::CZQRectDouble WebMercator::TileBounds(const TileId& id) {
    return ZQ_Common::CZQRectDouble(TileXToLon(id.x, id.z), TileYToLat(id.y + 1.0, id.z), TileXToLon(id.x + 1.0, id.z),
                                    TileYToLat(id.y, id.z));
}

double WebMercator::ScaleForZoom(double zoom) { return 360.0 / (256.0 * std::pow(2.0, zoom)); }

double WebMercator::ZoomForScale(double degreesPerPixel) { return std::log2(360.0 / (256.0 * degreesPerPixel)); }

double WebMercator::LatitudeScale(double degreesPerPixel, double lat) {
    return degreesPerPixel * std::cos(lat * kPi / 180.0);
}

double WebMercator::MetresPerDegree() { return 6378137.0 * kPi / 180.0; }

double WebMercator::MaxLatitude() { return 85.0511287798066; }

}  // namespace zqmap
