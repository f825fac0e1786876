/*
 * Answers what a feature looks like: from a layer name and the feature's properties it picks an
 * area colour, a line, dash or label class, or a POI symbol. The helpers at the top build the
 * class tables, which are function-local statics made on first use and unchanged afterwards, so
 * the pointers handed out stay valid and must not be deleted. The lookups take no zoom: a caller
 * compares it with the class's minZoom, then passes it to Ramp::At and the result to Pixels to get
 * a width to draw with.
 */
#include "MapStyle.h"

#include <cmath>
#include <map>

namespace zqmap {

using ZQ_Common::CZQFont;

namespace {

const char* kFamily = "DejaVu Sans";

// Keeps the stops in the order written, without sorting them. Ramp::At relies on that order being
// ascending by zoom.
MapStyle::Ramp R(std::initializer_list<std::pair<double, double>> stops) {
    MapStyle::Ramp r;
    r.stops.assign(stops.begin(), stops.end());
    return r;
}

// Builds a cased road class. minZoom is independent of the ramp's first stop: motorway starts at
// zoom 5 although its first stop is 6, so the first widths come from the part of the ramp that
// halves per level.
MapStyle::LineClass Road(unsigned long fill, unsigned long casing, MapStyle::Ramp width, double minZoom, int rank) {
    MapStyle::LineClass c;
    c.fill = fill;
    c.casing = casing;
    c.hasCasing = true;
    c.width = width;
    c.minZoom = minZoom;
    c.rank = rank;
    return c;
}

// Labels get a halo of width 2 so that they stay readable over lines and fills; its colour is
// white unless the caller passes another.
CZQFont Font(int size, unsigned long colour, bool bold, unsigned long halo = 0xFFFFFF) {
    CZQFont f(kFamily, size, colour);
    f.Bold(bold);
    f.HaloWidth(2);
    f.HaloColour(halo);
    return f;
}

// Solid road classes by the feature's `class` value. Line returns pointers into this map, which
// works because the map is built once and then only read. A class missing here gets no solid line,
// so adding a road kind means adding a row. Ranks run from 9 for motorway down to 0 for
// construction; a link ranks just below its motorway, so the motorway covers it where they meet.
const std::map<std::string, MapStyle::LineClass>& RoadClasses() {
    static const std::map<std::string, MapStyle::LineClass> m = {
        {"motorway", Road(0xF39B5B, 0xB9652C, R({{6, 0.75}, {10, 2}, {12, 3.5}, {14, 6}, {16, 11}, {18, 22}}), 5, 9)},
        {"motorway_link", Road(0xF39B5B, 0xB9652C, R({{12, 1}, {14, 3}, {16, 6}, {18, 11}}), 10, 8)},
        {"trunk", Road(0xF8C266, 0xBF8A36, R({{6, 0.75}, {10, 1.5}, {12, 3}, {14, 5.5}, {16, 10}, {18, 20}}), 5, 7)},
        {"primary", Road(0xFCDD88, 0xC2A352, R({{8, 0.75}, {10, 1}, {12, 2.5}, {14, 5}, {16, 9}, {18, 18}}), 8, 6)},
        {"secondary", Road(0xFFF3B4, 0xBCAE77, R({{10, 0.75}, {12, 2}, {14, 4}, {16, 8}, {18, 16}}), 9, 5)},
        {"tertiary", Road(0xFFFFFF, 0xB4AA98, R({{11, 0.75}, {12, 1.25}, {14, 3.5}, {16, 7}, {18, 14}}), 11, 4)},
        {"link", Road(0xFFFFFF, 0xB9B0A0, R({{13, 1}, {14, 2}, {16, 4}, {18, 8}}), 13, 3)},
        {"street", Road(0xFFFFFF, 0xC6BDAE, R({{12, 0.5}, {14, 2}, {16, 5}, {18, 10}}), 12.5, 2)},
        {"street_limited", Road(0xF6F3EE, 0xC6BDAE, R({{12, 0.5}, {14, 2}, {16, 5}, {18, 10}}), 13, 2)},
        {"service", Road(0xFFFFFF, 0xCBC3B6, R({{14, 1}, {16, 3}, {18, 6}}), 14, 1)},
        {"driveway", Road(0xFFFFFF, 0xCBC3B6, R({{15, 1}, {16, 2}, {18, 5}}), 15, 1)},
        {"pedestrian", Road(0xEFEDF2, 0xC5BECD, R({{14, 1}, {16, 3}, {18, 6}}), 14, 1)},
        {"construction", Road(0xE9E4DA, 0xCBC3B6, R({{13, 1}, {16, 3}, {18, 6}}), 13, 0)},
    };
    return m;
}

// An empty `gaps` list means that the gaps have no colour of their own and what lies beneath shows
// through.
MapStyle::DashClass MakeDash(unsigned long colour, MapStyle::Ramp width, std::vector<int> dashes, std::vector<int> gaps,
                         double minZoom) {
    MapStyle::DashClass d;
    d.colour = colour;
    d.width = width;
    d.dashes = std::move(dashes);
    d.gapColours = std::move(gaps);
    d.minZoom = minZoom;
    return d;
}

// A line without casing: hasCasing stays false and rank stays 0, the defaults of LineClass. Used
// for waterways and aeroways, which are not ordered among roads.
MapStyle::LineClass Plain(unsigned long colour, MapStyle::Ramp width, double minZoom) {
    MapStyle::LineClass c;
    c.fill = colour;
    c.width = width;
    c.minZoom = minZoom;
    return c;
}

}  // namespace

MapStyle::MapStyle() {}

// Made on the first call and shared from then on. The object has no data members, so sharing it
// between callers carries no state from one to another.
const MapStyle& MapStyle::Default() {
    static const MapStyle style;
    return style;
}

double MapStyle::Ramp::At(double zoom) const {
    // A class whose ramp was left unset is drawn one pixel wide at any zoom.
    if (stops.empty()) return 1.0;
    // Doubling per level keeps the ground width constant, because a pixel covers half the ground
    // at the next zoom. Motorway at zoom 5 gives 0.75 × 2^-1 = 0.375; at zoom 19 the next line
    // gives 22 × 2 = 44. With a single stop these two lines cover the whole range, so the loop
    // needs no special case.
    if (zoom <= stops.front().first) return stops.front().second * std::pow(2.0, zoom - stops.front().first);
    if (zoom >= stops.back().first) return stops.back().second * std::pow(2.0, zoom - stops.back().first);
    for (size_t k = 1; k < stops.size(); ++k) {
        // The first stop at or above the zoom ends the segment. Earlier stops were all below the
        // zoom, so the divisor is positive even if two stops share a zoom. Motorway at zoom 13
        // lies between (12, 3.5) and (14, 6): t = 0.5 and the width is 4.75.
        if (zoom <= stops[k].first) {
            const double t = (zoom - stops[k - 1].first) / (stops[k].first - stops[k - 1].first);
            return stops[k - 1].second + t * (stops[k].second - stops[k - 1].second);
        }
    }
    // A zoom that is a number has returned by now, since it lies below the last stop; NaN fails
    // each comparison and ends here.
    return stops.back().second;
}

unsigned int MapStyle::Pixels(double width) {
    const int w = ZQ_Common::ZQTrunc(width);
    // The test is made on the signed value, so zero and negative widths become 1 instead of
    // wrapping to a huge unsigned number. A ramp value of 4.75 gives 4 and 0.375 gives 1.
    return w < 1 ? 1u : static_cast<unsigned int>(w);
}

// On false, `colour` is left as it was, while `minZoom` may already be 0, so callers should use
// neither. Layers that set no zoom of their own, water and landcover, are drawn from zoom 0.
bool MapStyle::Area(const std::string& layer, const TileFeature& f, unsigned long& colour, double& minZoom) const {
    if (f.type != TileFeature::Polygon) return false;
    const std::string cls = f.PropertyOr("class", "");
    minZoom = 0;
    if (layer == "water") {
        colour = Water();
        return true;
    }
    if (layer == "landcover") {
        static const std::map<std::string, unsigned long> m = {
            {"wood", 0xCFE3B4}, {"scrub", 0xDCE8C4}, {"grass", 0xE0EDCB}, {"crop", 0xEEF0D8}, {"snow", 0xFFFFFF}};
        auto it = m.find(cls);
        if (it == m.end()) return false;
        colour = it->second;
        return true;
    }
    // wood, grass and scrub occur in landcover too but with other colours, so the layer has to be
    // tested before the class. An unlisted class is not drawn.
    if (layer == "landuse") {
        static const std::map<std::string, unsigned long> m = {
            {"park", 0xC4E3A4},     {"pitch", 0xB2DDBA},      {"cemetery", 0xD3E2CB}, {"hospital", 0xF5DDDE},
            {"school", 0xF3EAD0},   {"industrial", 0xEAE2EA}, {"parking", 0xE7E4DE},  {"agriculture", 0xEEF0D8},
            {"wood", 0xC7DFAC},     {"grass", 0xDCECC6},      {"scrub", 0xD8E6C0},    {"sand", 0xF4ECC6},
            {"glacier", 0xF4F8FA},  {"rock", 0xE2DDD6}};
        auto it = m.find(cls);
        if (it == m.end()) return false;
        colour = it->second;
        minZoom = 9;
        return true;
    }
    if (layer == "landuse_overlay") {
        // Any other class, or none, takes the second colour, so each polygon of this layer is
        // drawn.
        colour = cls == "wetland_noveg" ? 0xD9ECE6 : 0xD2E8DF;
        minZoom = 10;
        return true;
    }
    if (layer == "aeroway") {
        // Aeroways are told apart by `type`, not `class`. The runway colour equals the one Line
        // uses, so a runway mapped as an area and one mapped as a line look alike.
        colour = f.PropertyOr("type", "") == "runway" ? 0xC7C6D0 : 0xDFDCE6;
        minZoom = 11;
        return true;
    }
    if (layer == "building") {
        colour = 0xDED5CA;
        minZoom = 14;
        return true;
    }
    if (layer == "road") {
        // Pedestrian squares and similar road areas.
        colour = 0xEFEDF2;
        minZoom = 14;
        return true;
    }
    return false;
}

const MapStyle::LineClass* MapStyle::Line(const std::string& layer, const TileFeature& f) const {
    if (f.type != TileFeature::Line) return nullptr;
    const std::string cls = f.PropertyOr("class", "");
    if (layer == "road") {
        // Dashed classes such as major_rail and path are missing from the table and give null
        // here. The classes Dash accepts for roads are disjoint from these, so one road feature
        // does not get both a solid and a dashed line.
        auto it = RoadClasses().find(cls);
        return it == RoadClasses().end() ? nullptr : &it->second;
    }
    if (layer == "waterway") {
        static const LineClass river = Plain(Water(), R({{8, 0.75}, {12, 1.5}, {14, 3}, {16, 6}, {18, 12}}), 8);
        static const LineClass canal = Plain(Water(), R({{11, 0.75}, {14, 1.5}, {16, 3}, {18, 6}}), 11);
        static const LineClass stream = Plain(Water(), R({{13, 0.75}, {16, 1.5}, {18, 3}}), 13);
        // Anything that is neither river nor canal, including a feature without a class, counts as
        // a stream and shows from zoom 13.
        return cls == "river" ? &river : cls == "canal" ? &canal : &stream;
    }
    if (layer == "aeroway") {
        static const LineClass runway = Plain(0xC7C6D0, R({{10, 1}, {12, 2}, {14, 5}, {16, 14}, {18, 40}}), 10);
        static const LineClass taxiway = Plain(0xD2D1DA, R({{12, 0.5}, {14, 1.5}, {16, 4}, {18, 12}}), 12);
        const std::string type = f.PropertyOr("type", "");
        // Other types, such as aprons, get no line.
        return type == "runway" ? &runway : type == "taxiway" ? &taxiway : nullptr;
    }
    return nullptr;
}

const MapStyle::DashClass* MapStyle::Dash(const std::string& layer, const TileFeature& f) const {
    if (f.type != TileFeature::Line) return nullptr;
    if (layer == "road") {
        // Railways pass white as gap colour, which gives a two-coloured track; the ferry,
        // aerialway and path classes leave their gaps open.
        static const DashClass major = MakeDash(0x77787C, R({{10, 1}, {13, 2}, {15, 3}, {18, 5}}), {8, 8}, {0xFFFFFF}, 10);
        static const DashClass minor = MakeDash(0x77787C, R({{13, 1}, {15, 2}, {18, 4}}), {6, 6}, {0xFFFFFF}, 13);
        static const DashClass ferry = MakeDash(0x5C8FCC, R({{10, 1}, {14, 1.5}, {18, 3}}), {7, 5}, {}, 10);
        static const DashClass aerial = MakeDash(0x6E6E78, R({{14, 1}, {18, 2}}), {2, 6}, {}, 14);
        static const DashClass path = MakeDash(0xA67F5D, R({{15, 1}, {18, 2}}), {4, 3}, {}, 15);
        const std::string cls = f.PropertyOr("class", "");
        if (cls == "major_rail") return &major;
        if (cls == "minor_rail") return &minor;
        if (cls == "ferry") return &ferry;
        if (cls == "aerialway") return &aerial;
        if (cls == "path" || cls == "track") return &path;
        return nullptr;
    }
    if (layer == "admin") {
        static const DashClass country = MakeDash(0x8D6FA8, R({{4, 1}, {10, 2}, {14, 3}}), {10, 4, 2, 4}, {}, 0);
        static const DashClass region = MakeDash(0xA48CBA, R({{8, 1}, {14, 1.5}, {18, 2}}), {6, 4}, {}, 8);
        // Boundaries at sea are left out, whatever their level, so this comes before the level is
        // read.
        if (f.PropertyOr("maritime", "0") == "1") return nullptr;
        // Levels up to 2 are country borders. A feature without a level falls back to 4 and is
        // drawn as a region, from zoom 8 instead of 0.
        return f.IntProperty("admin_level", 4) <= 2 ? &country : &region;
    }
    return nullptr;
}

// The fonts are all built on the first call, whatever the layer asked for. Unlike Area, Line and
// Dash this does not look at the geometry type. Priorities run from 0 for cities to 8 for road
// names, so places claim room before roads.
const MapStyle::LabelClass* MapStyle::Label(const std::string& layer, const TileFeature& f) const {
    static const LabelClass city{Font(17, 0x2B2B2B, true), 4, 0};
    static const LabelClass town{Font(14, 0x333333, true), 8, 1};
    static const LabelClass suburb{Font(13, 0x4E4A55, false), 11, 2};
    static const LabelClass village{Font(12, 0x444444, false), 11, 3};
    static const LabelClass hamlet{Font(11, 0x5A5A5A, false), 13, 4};
    static const LabelClass airport{Font(12, 0x39548A, false), 10, 5};
    static const LabelClass poi1{Font(11, 0x6B5038, false), 12, 6};
    static const LabelClass poi2{Font(11, 0x6B5038, false), 13, 6};
    static const LabelClass poi3{Font(11, 0x6B5038, false), 14, 6};
    static const LabelClass poi4{Font(11, 0x6B5038, false), 15, 6};
    static const LabelClass station{Font(11, 0x4A4A52, false), 13, 7};
    static const LabelClass roadMajor{Font(11, 0x3C3C3C, false), 12, 8};
    static const LabelClass roadMiddle{Font(11, 0x3C3C3C, false), 13, 8};
    static const LabelClass roadStreet{Font(11, 0x3C3C3C, false), 14.5, 8};
    static const LabelClass roadMinor{Font(11, 0x3C3C3C, false), 15, 8};
    static const LabelClass ferry{Font(11, 0x3F6FA8, false), 13, 8};
    if (layer == "place_label") {
        const std::string type = f.PropertyOr("type", "");
        if (type == "city") return &city;
        if (type == "town") return &town;
        if (type == "suburb") return &suburb;
        if (type == "village") return &village;
        // An unknown or missing type is treated as the least important place.
        return &hamlet;
    }
    if (layer == "airport_label") return &airport;
    if (layer == "poi_label") {
        const int rank = f.IntProperty("scalerank", 4);
        // The four classes differ only in minZoom: ranks up to 1 show from 12, 2 from 13, 3 from
        // 14, and the rest from 15. A missing rank falls back to 4, so such a POI appears last.
        return rank <= 1 ? &poi1 : rank == 2 ? &poi2 : rank == 3 ? &poi3 : &poi4;
    }
    if (layer == "rail_station_label") return &station;
    if (layer == "road_label") {
        const std::string cls = f.PropertyOr("class", "");
        if (cls == "motorway" || cls == "trunk" || cls == "primary") return &roadMajor;
        if (cls == "secondary" || cls == "tertiary") return &roadMiddle;
        if (cls == "street" || cls == "street_limited") return &roadStreet;
        if (cls == "ferry") return &ferry;
        // Links, service roads, paths and unknown classes end up here and are named from zoom 15.
        return &roadMinor;
    }
    return nullptr;
}

// Unlisted or missing icon names get the grey-brown dot, so there is a symbol for any POI. The
// glyph and colour pairs repeat those in SymbolSet::AddTo; change both together to keep them in
// step.
MapStyle::SymbolClass MapStyle::Symbol(const TileFeature& f) const {
    const std::string maki = f.PropertyOr("maki", "");
    SymbolClass s;
    if (maki == "park" || maki == "garden" || maki == "golf" || maki == "zoo") s = {0x4E9A4E, SymbolClass::Tree};
    else if (maki == "airport" || maki == "airfield" || maki == "heliport") s = {0x4670B8, SymbolClass::Plane};
    else if (maki == "rail" || maki == "rail-metro" || maki == "rail-light") s = {0x50505A, SymbolClass::Train};
    else if (maki == "hospital" || maki == "doctor" || maki == "pharmacy") s = {0xC8453E, SymbolClass::Cross};
    else if (maki == "attraction" || maki == "monument" || maki == "museum") s = {0xC2703A, SymbolClass::Star};
    else if (maki == "college" || maki == "school" || maki == "library") s = {0x8C6A4A, SymbolClass::Book};
    else if (maki == "place-of-worship" || maki == "religious-buddhist") s = {0x7C6A9E, SymbolClass::Flag};
    else s = {0x8A7F72, SymbolClass::Dot};
    return s;
}

}  // namespace zqmap
