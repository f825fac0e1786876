// Tile coordinates to longitude and latitude and back.
#pragma once

#include "ZQMap.h"
#include "ZQ_Common/Tiles/TileId.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// The spherical Web Mercator tiling: tile column x and row y (fractional
/// inside a tile) at zoom z, and the scales the host gives the map view.
/// Longitude and latitude are in degrees; they are the geographic units the
/// map library receives.
class ZQ_TILES_API WebMercator {
public:
    /// Longitude of the western edge of fractional column x.
    static double TileXToLon(double x, int z);
    /// Latitude of the northern edge of fractional row y (inverse Mercator).
    static double TileYToLat(double y, int z);
    static double LonToTileX(double lon, int z);
    static double LatToTileY(double lat, int z);
    /// The tile's geographic rectangle (minX = west, minY = south, …).
    static ZQ_Common::CZQRectDouble TileBounds(const TileId& id);

    /// Degrees of longitude per pixel at a zoom level, for 256-pixel tiles.
    static double ScaleForZoom(double zoom);
    /// The zoom level whose pixel covers `degreesPerPixel` of longitude.
    static double ZoomForScale(double degreesPerPixel);
    /// Degrees of latitude per pixel that cover the same ground distance as
    /// `degreesPerPixel` of longitude at latitude `lat`: the view's ScaleY.
    static double LatitudeScale(double degreesPerPixel, double lat);
    /// Metres of ground per degree of latitude (a sphere of the WGS 84
    /// equatorial radius); a degree of longitude is that times cos(lat).
    static double MetresPerDegree();
    /// Largest latitude the projection shows (a square world map).
    static double MaxLatitude();
};

}  // namespace zqmap
