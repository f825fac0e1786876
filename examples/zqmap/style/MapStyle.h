// The built-in default style: colours and widths by feature class and zoom.
#pragma once

#include <string>
#include <vector>

#include "TileFeature.h"

namespace zqmap {

/// How zqmap draws each kind of feature. Zoom levels are Web Mercator zooms
/// derived from the view's scale (zoom 14 ≈ 8.6e-5 degrees of longitude per
/// pixel); widths are pixels of the flat, top-down picture, interpolated
/// linearly between the stops of each class and truncated, at least 1.
/// Colours are 0xRRGGBB, all opaque, so tile buffers that overlap do not
/// show. The README lists the tables.
class MapStyle {
public:
    /// A width that changes with zoom: (zoom, width) stops, ascending.
    struct Ramp {
        std::vector<std::pair<double, double>> stops;
        /// Linear between stops; below the first stop halves per zoom level,
        /// above the last doubles per zoom level (a road keeps its ground width).
        double At(double zoom) const;
    };
    /// A line class: fill, optional casing under it, width ramp, and the
    /// zoom from which it is drawn.
    struct LineClass {
        unsigned long fill = 0;
        unsigned long casing = 0;
        bool hasCasing = false;
        Ramp width;
        double minZoom = 0;
        /// Order of drawing among roads: higher ranks are drawn on top.
        int rank = 0;
    };
    /// A dashed line class: width, dash lengths, gap colour (or none).
    struct DashClass {
        unsigned long colour = 0;
        Ramp width;
        std::vector<int> dashes;
        std::vector<int> gapColours;
        double minZoom = 0;
    };
    /// A label class: font, halo and the zoom from which labels show.
    struct LabelClass {
        ZQ_Common::CZQFont font;
        double minZoom = 0;
        /// Lower first in the greedy placement.
        int priority = 0;
    };
    /// A symbol: the fill colour of its disc and the glyph drawn on it.
    struct SymbolClass {
        enum Glyph { Dot, Tree, Plane, Train, Cross, Star, Book, Flag };
        unsigned long colour = 0;
        Glyph glyph = Dot;
    };

    /// The built-in style.
    static const MapStyle& Default();

    unsigned long Background() const { return 0xF2EFE9; }
    unsigned long Water() const { return 0x9FC9E2; }

    /// Fill colour of an area feature of a layer (landcover, landuse,
    /// landuse_overlay, water, aeroway, building, road) and the zoom from
    /// which it is drawn; false when the style never draws it.
    bool Area(const std::string& layer, const TileFeature& f, unsigned long& colour, double& minZoom) const;
    /// Solid line features: roads by class, waterways, runways; null when
    /// the style draws no solid line for it (dashed classes included). The
    /// caller compares the zoom with minZoom. Points into fixed tables.
    const LineClass* Line(const std::string& layer, const TileFeature& f) const;
    /// Dashed features: railways, ferries, aerialways, paths, boundaries.
    const DashClass* Dash(const std::string& layer, const TileFeature& f) const;
    /// Labels by layer and class or type; null for layers without labels.
    const LabelClass* Label(const std::string& layer, const TileFeature& f) const;
    /// POI symbols by the feature's `maki` icon name.
    SymbolClass Symbol(const TileFeature& f) const;
    /// Zoom from which one-way arrows are drawn, and their colour.
    double OnewayMinZoom() const { return 15.0; }
    unsigned long OnewayColour() const { return 0x7A8794; }
    /// Width in pixels from a ramp value: truncated, at least 1.
    static unsigned int Pixels(double width);

private:
    MapStyle();
};

}  // namespace zqmap
