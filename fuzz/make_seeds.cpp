// Writes the generated seed inputs of the fuzz targets:
//   zq_fuzz_seeds OUTPUT_FOLDER
// makes OUTPUT_FOLDER/draw2d, /render and /tile and fills them. Each seed is
// a program in the byte encoding the target reads (FuzzSeedWriter mirrors
// FuzzInput), or, for the tile target, a vector tile built here field by
// field. make-seeds.sh adds the sample tiles beside them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "FuzzSeedWriter.h"

using zqfuzz::FuzzSeedWriter;

namespace {

// ------------------------------------------------------------ common pieces

void Colour(FuzzSeedWriter& w, uint32_t rgb) {
    w.Raw32(rgb);
    w.Byte(1);  // opaque: the top byte is dropped
}

// Coordinates go out x first, then y. The extent must be the one the reader uses at that place in
// the program: kExtent for draw2d seeds, kMapExtent for surface coordinates in render seeds.
void Point(FuzzSeedWriter& w, int32_t extent, int32_t x, int32_t y) {
    w.Coord(extent, x);
    w.Coord(extent, y);
}

// The size is written under the bound 2 * extent + 2, so with extent 64 a width of 60 goes out as
// 60 below 130. Writer and reader must use the same bound, so a change to the extent alters both
// the corner and the size encoding.
void Rect(FuzzSeedWriter& w, int32_t extent, int32_t l, int32_t t, uint32_t width, uint32_t height) {
    w.Coord(extent, l);
    w.Coord(extent, t);
    w.Byte(1);  // left, top, then a size
    w.Below(static_cast<uint32_t>(2 * extent + 2), width);
    w.Below(static_cast<uint32_t>(2 * extent + 2), height);
}

// Each part is written even when it has no effect: a halo of 0, as in Draw2DText, is still
// followed by its colour. Size and halo are cut to one byte, so both must stay within 0 to 255.
void Font(FuzzSeedWriter& w, uint8_t family, uint32_t size, uint32_t halo) {
    w.Byte(family);
    w.Byte(1);
    w.Byte(static_cast<uint8_t>(size));
    Colour(w, 0x202020);
    w.Byte(1);
    w.Byte(static_cast<uint8_t>(halo));
    Colour(w, 0xFFFFFF);
    w.Bool(false);
}

// Side is stored plus 2, once for each dimension, so Image(w, 9) starts with the bytes 11, 11.
void Image(FuzzSeedWriter& w, int side) {
    w.Byte(static_cast<uint8_t>(side + 2));
    w.Byte(static_cast<uint8_t>(side + 2));
    Colour(w, 0xD04040);
    // This second colour is the bare 32 bits. It has no opaque byte after it, so Colour would put
    // one byte too many into the program.
    w.Raw32(0x2040A0);
}

// --------------------------------------------------------------- draw2d

constexpr int32_t kSurfaceW = 64, kSurfaceH = 48, kExtent = 64;

// The header that opens each draw2d seed; callers append operations to the writer it returns.
// Width and height are stored less one, 63 and 47 for the 64 by 48 surface.
FuzzSeedWriter Surface() {
    FuzzSeedWriter w;
    w.Byte(kSurfaceW - 1);
    w.Byte(kSurfaceH - 1);
    Colour(w, 0xFFFFFF);
    w.Byte(15);
    w.Byte(15);
    Colour(w, 0x808080);
    return w;
}

// The point count leads in a single byte, so a path may hold at most 255 points. A longer one
// would announce a wrong count and shift the meaning of the bytes after it.
void DrawPath(FuzzSeedWriter& w, const std::vector<std::pair<int32_t, int32_t>>& points) {
    w.Byte(static_cast<uint8_t>(points.size()));
    for (const auto& p : points) Point(w, kExtent, p.first, p.second);
}

// Each operation is its number followed by its operands, with no separator or length between
// operations. One byte added or left out therefore changes how the whole rest of the seed is read,
// so edits must follow the reader's order exactly.
FuzzSeedWriter Draw2DLines() {
    FuzzSeedWriter w = Surface();
    w.Byte(0);  // DrawLine
    Point(w, kExtent, 2, 5);
    Point(w, kExtent, 60, 40);
    w.Byte(1);
    w.Byte(3);
    Colour(w, 0x3050F0);
    w.Byte(1);  // DrawTrapeziumLine
    Point(w, kExtent, 5, 44);
    w.Byte(1);
    w.Byte(2);
    Point(w, kExtent, 58, 8);
    w.Byte(1);
    w.Byte(12);
    Colour(w, 0xF0A040);
    w.Bool(true);
    w.Byte(15);  // a polyline of trapezia
    // The path starts at x = -10 and ends at x = 80, so it crosses both sides of the 64 pixel wide
    // surface and needs clipping at each end.
    DrawPath(w, {{-10, 30}, {20, 10}, {40, 35}, {80, 20}});
    w.Byte(1);
    w.Byte(4);
    Colour(w, 0x40A040);
    return w;
}

FuzzSeedWriter Draw2DPolygons() {
    FuzzSeedWriter w = Surface();
    w.Byte(2);
    // A five-pointed star drawn in one stroke: its edges cross each other, so the fill has to deal
    // with overlapping spans and not just a simple outline.
    DrawPath(w, {{32, 2}, {44, 40}, {10, 15}, {54, 15}, {20, 40}});
    Colour(w, 0x9FC9E2);
    w.Byte(2);
    // A ring of a single point, which has no area and no edge.
    DrawPath(w, {{7, 7}});
    Colour(w, 0);
    w.Byte(2);
    // Two points make a ring whose edges run out and back over the same line, enclosing nothing.
    DrawPath(w, {{1, 46}, {63, 1}});
    Colour(w, 0xC00000);
    w.Byte(2);  // a ring with a hole, joined at a vertex
    // The outer square closes at (4, 4) before the path steps to (10, 10), and the inner square
    // runs in the opposite direction. Both squares repeat their first vertex, because the path is
    // one list with nothing to mark where a ring ends.
    DrawPath(w, {{4, 4}, {30, 4}, {30, 30}, {4, 30}, {4, 4}, {10, 10}, {10, 24}, {24, 24}, {24, 10}, {10, 10}});
    Colour(w, 0x505050);
    return w;
}

FuzzSeedWriter Draw2DDashes() {
    FuzzSeedWriter w = Surface();
    w.Byte(3);
    DrawPath(w, {{2, 24}, {30, 4}, {62, 40}});
    w.Byte(1);  // count: the whole list
    w.Byte(1);
    w.Byte(3);  // width
    w.Byte(2);  // two dashes
    w.Byte(1);
    w.Byte(6);
    w.Byte(1);
    w.Byte(3);
    w.Byte(1);
    w.Byte(1);  // one gap colour
    Colour(w, 0xFFFFFF);
    w.Byte(1);
    Colour(w, 0x000000);
    w.Byte(0);
    w.Byte(2);     // phase 2
    w.Bool(true);  // continue from the phase reached
    return w;
}

FuzzSeedWriter Draw2DText() {
    FuzzSeedWriter w = Surface();
    w.Byte(6);  // TextOut
    Font(w, 0, 12, 1);
    Rect(w, kExtent, 2, 2, 60, 20);
    w.Text(24, "Bangkok\nKrung Thep");
    w.Byte(4);  // ALIGN_CENTER_MIDDLE
    w.Byte(4);  // DrawTextAlongLine
    Font(w, 1, 10, 2);
    w.Text(24, "Sukhumvit Road");
    DrawPath(w, {{0, 40}, {30, 30}, {63, 38}});
    w.Byte(3);
    w.Byte(1);
    w.Byte(8);  // spacing
    w.Byte(0);
    w.Byte(0);  // position 0
    w.Bool(true);
    w.Byte(10);  // measuring
    Font(w, 2, 14, 0);
    w.Text(24, "Wat Pho");
    return w;
}

FuzzSeedWriter Draw2DImages() {
    FuzzSeedWriter w = Surface();
    w.Byte(7);  // image block at a point
    Image(w, 9);
    Rect(w, kExtent, 0, 0, 63, 47);
    Rect(w, kExtent, 0, 0, 8, 8);
    Point(w, kExtent, 20, 20);
    w.Byte(0);
    w.Byte(5);  // image along a path, turned
    Image(w, 7);
    DrawPath(w, {{-5, 10}, {40, 30}, {70, 5}});
    w.Byte(3);
    w.Byte(1);
    w.Byte(12);  // spacing
    w.Byte(1);
    w.UInt(1);  // turn
    w.Byte(1);
    w.Byte(2);  // offset
    w.Byte(0);
    w.Byte(40);  // transparency
    w.Byte(0);
    w.Byte(5);  // position
    w.Bool(true);
    w.Byte(8);  // the surface copied onto itself, shifted
    Rect(w, kExtent, 5, 3, 50, 40);
    Rect(w, kExtent, 0, 0, 50, 40);
    Point(w, kExtent, 0, 0);
    w.Byte(4);
    return w;
}

// Extreme but well-formed operands for the drawing calls. The span from lo to hi is 4294967295,
// which does not fit in int32, so code that subtracts two such coordinates needs a wider type.
FuzzSeedWriter Draw2DHostile() {
    const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    FuzzSeedWriter w = Surface();
    w.Byte(0);  // the full int32 width of a row
    Point(w, kExtent, lo, 5);
    Point(w, kExtent, hi, 5);
    w.Byte(0);
    w.UInt(0xFFFFFFFFu);
    Colour(w, 0x000000);
    w.Byte(2);  // a huge ring round the surface
    DrawPath(w, {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}});
    Colour(w, 0x00FF00);
    w.Byte(3);  // a dashed line of one-pixel dashes across the int32 range, NaN phase
    DrawPath(w, {{lo, 10}, {hi, 30}});
    w.Byte(1);
    w.Byte(1);
    w.Byte(1);
    w.Byte(2);
    w.Byte(1);
    w.Byte(1);
    w.Byte(1);
    w.Byte(1);
    w.Byte(1);
    w.Byte(0);
    w.Byte(1);
    Colour(w, 0x0000FF);
    w.Byte(1);
    w.Byte(2);      // NaN
    w.Bool(false);  // the empty gap list passed as a list, not null
    w.Bool(false);  // no continuation
    w.Byte(4);      // text along the int32 range
    Font(w, 0, 10, 1);
    w.Text(24, "far away");
    DrawPath(w, {{lo, lo}, {hi, hi}});
    w.Byte(2);
    w.Byte(1);
    w.Byte(0);
    w.Byte(1);
    w.UInt(0xFFFFFFFFu);
    w.Bool(false);
    return w;
}

// --------------------------------------------------------------- render

constexpr int32_t kMapW = 96, kMapH = 64, kMapExtent = 96;

/// A screen-relative geographic point: fx, fy in −1 … 1 across twice the
/// screen around the view's centre.
void GeoPoint(FuzzSeedWriter& w, double fx, double fy) {
    // The span −1 … 1 is mapped onto 0 … 65535: -0.5 gives 0.25 * 65535 = 16383 after truncation,
    // and 0 gives 32767. Values must stay within that span, since converting a double outside the
    // range of uint16_t is undefined.
    w.Byte(0);
    w.U16(static_cast<uint16_t>((fx / 2.0 + 0.5) * 65535.0));
    w.U16(static_cast<uint16_t>((fy / 2.0 + 0.5) * 65535.0));
}

// As in DrawPath, the count takes one byte, which limits a path to 255 points.
void GeoPath(FuzzSeedWriter& w, const std::vector<std::pair<double, double>>& points) {
    w.Byte(static_cast<uint8_t>(points.size()));
    for (const auto& p : points) GeoPoint(w, p.first, p.second);
}

/// Lines and areas: every line and polygon operation once, ordinary values.
std::string LinesScript() {
    FuzzSeedWriter w;
    w.Byte(4);  // Polygon
    GeoPath(w, {{-0.4, -0.4}, {0.3, -0.45}, {0.35, 0.3}, {-0.3, 0.4}});
    Colour(w, 0xC8E6A0);
    w.Byte(1);  // PolylineBound
    // The screen ends at ±0.5, so a path from -0.6 to 0.6 enters and leaves through its sides. The
    // same three points are used again for the Polyline below, which then lies over this bound
    // with 6 in place of 8.
    GeoPath(w, {{-0.6, 0.0}, {0.0, 0.1}, {0.6, -0.1}});
    w.Byte(1);
    w.Byte(8);
    Colour(w, 0x806040);
    w.Byte(0);  // Polyline
    GeoPath(w, {{-0.6, 0.0}, {0.0, 0.1}, {0.6, -0.1}});
    w.Byte(1);
    w.Byte(6);
    Colour(w, 0xF0C060);
    w.Byte(2);  // Line
    GeoPoint(w, -0.5, 0.5);
    GeoPoint(w, 0.5, -0.5);
    w.Byte(1);
    w.Byte(2);
    Colour(w, 0x4060C0);
    w.Byte(3);  // Line with a clip
    GeoPoint(w, -0.5, -0.5);
    GeoPoint(w, 0.5, 0.5);
    w.Byte(1);
    w.Byte(3);
    Colour(w, 0x40C060);
    Rect(w, kMapExtent, 10, 10, 60, 40);
    w.Byte(5);  // dashed polyline
    GeoPath(w, {{-0.5, 0.3}, {0.1, 0.2}, {0.5, 0.35}});
    w.Byte(1);
    w.Byte(1);
    w.Byte(3);
    w.Byte(2);
    w.Byte(1);
    w.Byte(5);
    w.Byte(1);
    w.Byte(4);
    w.Byte(1);
    w.Byte(1);
    Colour(w, 0xFFFFFF);
    w.Byte(1);
    Colour(w, 0x303030);
    w.Byte(0);
    w.Byte(3);
    w.Byte(6);  // one dashed segment with a clip
    GeoPoint(w, -0.5, -0.2);
    GeoPoint(w, 0.5, -0.3);
    w.Byte(1);
    w.Byte(2);
    w.Byte(2);
    w.Byte(1);
    w.Byte(4);
    w.Byte(1);
    w.Byte(4);
    w.Byte(1);
    w.Byte(0);
    w.Byte(1);
    Colour(w, 0x2020A0);
    w.Byte(0);
    w.Byte(0);
    Rect(w, kMapExtent, 0, 0, 95, 63);
    return w.Data();
}

/// Images: the anchored forms and images along a path.
std::string ImagesScript() {
    FuzzSeedWriter w;
    // The forms differ in more than their number: the anchor moves through x = -0.3, -0.1, 0.1 and
    // 0.3, and the image side grows from 8 to 11, so the four do not land on one spot.
    for (uint8_t which = 0; which < 4; ++which) {
        w.Byte(7);  // the four anchored image forms
        w.Byte(which);
        GeoPoint(w, -0.3 + 0.2 * which, 0.1);
        Image(w, 8 + which);
        Rect(w, 24, 0, 0, 8, 8);
        Rect(w, kMapExtent, 5, 5, 80, 50);
        w.Byte(0);
    }
    w.Byte(12);  // images along a path
    Image(w, 6);
    GeoPath(w, {{-0.6, -0.25}, {0.6, -0.2}});
    w.Byte(2);
    w.Byte(1);
    w.Byte(16);
    w.Byte(1);
    w.UInt(1);
    w.Byte(1);
    w.Byte(0);
    w.Byte(0);
    w.Byte(0);
    w.Byte(0);
    w.Byte(17);  // DrawImage at a surface rectangle
    Image(w, 10);
    Rect(w, kMapExtent, 70, 40, 9, 9);
    Rect(w, 24, 0, 0, 9, 9);
    w.Byte(0);
    return w.Data();
}

/// Text: along a path and the four forms in a rectangle.
std::string TextScript() {
    FuzzSeedWriter w;
    w.Byte(11);  // text along a path
    Font(w, 0, 11, 2);
    w.Text(16, "Rama IV Road");
    GeoPath(w, {{-0.6, 0.25}, {0.0, 0.2}, {0.6, 0.28}});
    w.Byte(3);
    w.Byte(1);
    w.Byte(20);
    w.Byte(1);  // position 1
    for (uint8_t form = 0; form < 4; ++form) {
        w.Byte(13);  // the four text forms
        w.Byte(form);
        Font(w, form % 3, 10, 1);
        // Left edges are 4, 24, 44 and 64 with a width of 40, so neighbouring rectangles overlap
        // by half, and the last one ends at 104, past the 96 pixel wide map.
        Rect(w, kMapExtent, 4 + 20 * form, 4, 40, 16);
        w.Byte(4);
        w.Text(16, "Silom");
        // Only these two forms take a second string. The byte before it is its length, so the 8
        // must change along with the eight letters of the word.
        if (form == 1 || form == 2) {
            w.Byte(8);
            w.Bytes("Lumphini");
        }
        w.Bool(false);
    }
    return w.Data();
}

/// Three elements that together issue every renderer operation.
std::vector<std::string> AllScripts() { return {LinesScript(), ImagesScript(), TextScript()}; }

// The header of a render seed: map size, element count less one, then each element's script behind
// its 32-bit length. The length is what tells a script's bytes from the map operations that follow
// them. The list must not be empty, because size() - 1 would wrap round and be stored as 255.
FuzzSeedWriter MapWith(const std::vector<std::string>& scripts) {
    FuzzSeedWriter w;
    w.Byte(3);
    w.Byte(kMapW - 2);
    w.Byte(3);
    w.Byte(kMapH - 2);
    w.Byte(static_cast<uint8_t>(scripts.size() - 1));
    for (const std::string& s : scripts) {
        w.Raw32(static_cast<uint32_t>(s.size()));
        w.Bytes(s);
    }
    return w;
}

// Writes one draw operation. No scroll takes the short form, a single 0; otherwise each shift is
// stored plus 30, so Frame(w, 10, -5) gives 1, 40, 25 and then the background. A shift must lie in
// -30 to 225 to fit its byte.
void Frame(FuzzSeedWriter& w, int dx, int dy) {
    w.Byte(0);
    if (dx == 0 && dy == 0) {
        w.Byte(0);
    } else {
        w.Byte(1);
        w.Byte(static_cast<uint8_t>(dx + 30));
        w.Byte(static_cast<uint8_t>(dy + 30));
    }
    Colour(w, 0xF2EFE9);
}

// The unscrolled frame comes first, so the scrolled frames after it run on a map that has already
// been drawn. The last shift, 25 both ways, moves diagonally by a large part of the 96 by 64 map.
FuzzSeedWriter RenderScrolls() {
    FuzzSeedWriter w = MapWith(AllScripts());
    Frame(w, 0, 0);
    Frame(w, 10, -5);
    Frame(w, -7, 3);
    Frame(w, 25, 25);
    return w;
}

// Operation 3 is switched on before the tilted and turned frames and off again before the last
// two. Those check the flat drawing after the switch back, first as a whole frame and then as a
// scroll.
FuzzSeedWriter RenderPerspective() {
    FuzzSeedWriter w = MapWith(AllScripts());
    w.Byte(3);
    w.Bool(true);
    Frame(w, 0, 0);
    w.Byte(4);  // tilt one degree less
    w.Byte(6);
    w.Byte(0);
    Frame(w, 4, 4);
    w.Byte(4);  // turned
    w.Byte(5);
    w.Bool(false);
    w.Byte(4);
    w.Byte(4);
    w.Byte(0);
    w.U16(20000);
    Frame(w, 0, 0);
    w.Byte(3);
    w.Bool(false);
    Frame(w, 0, 0);
    Frame(w, 3, -2);
    return w;
}

// An ordinary frame comes first, and after that each bad view setting is followed by a frame, so a
// failure shows up next to the setting that brought it on. The script writes no good scale,
// rotation, centre or tilt afterwards, so the later frames follow several bad settings in a row.
FuzzSeedWriter RenderHostileView() {
    FuzzSeedWriter w = MapWith(AllScripts());
    Frame(w, 0, 0);
    w.Byte(4);  // scale 0
    w.Byte(1);
    w.Byte(3);
    w.Double(0.0);
    Frame(w, 0, 0);
    w.Byte(4);  // a NaN rotation, rotation on
    w.Byte(4);
    w.Byte(1);
    w.Byte(2);
    w.Byte(4);
    w.Byte(5);
    w.Bool(false);
    Frame(w, 0, 0);
    w.Byte(4);  // an infinite centre
    w.Byte(0);
    w.Near(std::numeric_limits<double>::infinity());
    w.Near(1e308);
    w.Bool(false);
    w.Byte(3);
    w.Bool(true);
    Frame(w, 0, 0);
    w.Byte(4);  // tilt 90
    w.Byte(6);
    w.Byte(2);
    w.Byte(0);
    w.Byte(100);
    Frame(w, 0, 0);
    w.Byte(9);  // a scroll of the whole int32 range
    w.Byte(3);
    w.Int(std::numeric_limits<int32_t>::min());
    w.Int(std::numeric_limits<int32_t>::max());
    w.Byte(3);
    w.Bool(false);
    // This draw is spelled out byte by byte because Frame has only one byte for each shift. Form 3
    // carries two full ints instead; the background still ends the operation as it does in Frame.
    w.Byte(0);
    w.Byte(3);
    w.Int(std::numeric_limits<int32_t>::min());
    w.Int(std::numeric_limits<int32_t>::min());
    Colour(w, 0xFFFFFF);
    return w;
}

FuzzSeedWriter RenderBuffersAndOrder() {
    // Two elements, the lines as index 0 and the text as index 1. The order operations below refer
    // to them by these indexes.
    FuzzSeedWriter w = MapWith({LinesScript(), TextScript()});
    Frame(w, 0, 0);
    w.Byte(10);  // release, draw nothing, create again
    w.Bool(true);
    Frame(w, 0, 0);
    w.Byte(10);
    w.Bool(false);
    Frame(w, 6, 6);
    w.Byte(11);  // the first element to the top
    w.Byte(0);
    w.Byte(0);
    w.Byte(1);
    w.Byte(12);
    w.Byte(11);  // the second one added again
    w.Byte(1);
    w.Byte(2);
    w.Byte(12);  // an offset
    w.Byte(1);
    w.Byte(25);
    w.Byte(1);
    w.Byte(15);
    Frame(w, -4, 2);
    w.Byte(13);  // a copy draws a scroll and replaces the map
    w.Byte(1);
    // 33 and 28 are a scroll of 3, -2 stored plus 30, as Frame does it, and the background colour
    // follows in the same way.
    w.Byte(33);
    w.Byte(28);
    Colour(w, 0xF2EFE9);
    w.Bool(true);
    Frame(w, 2, 2);
    w.Byte(14);
    w.Byte(8);  // questions to the view
    for (int i = 0; i < 4; ++i) w.Near(100.5 + 0.001 * i);
    w.Byte(1);
    w.Raw32(310);
    w.Byte(1);
    w.Raw32(280);
    w.Double(6.0);
    return w;
}

// ----------------------------------------------------------------- tiles

/// Protocol buffer encoding, enough for vector tiles.
class Pbf {
public:
    // Writes seven bits at a time, lowest first, with the top bit set on every byte but the last.
    // 300 becomes 0xAC 0x02. Zero skips the loop and still gives one byte, as a reader expects,
    // and a full 64-bit value takes ten.
    void Varint(uint64_t v) {
        while (v >= 0x80) {
            m_bytes.push_back(static_cast<char>((v & 0x7F) | 0x80));
            v >>= 7;
        }
        m_bytes.push_back(static_cast<char>(v));
    }
    // Field number and wire type share one varint: field 3 with wire type 2 is 3 * 8 + 2 = 26.
    void Key(uint32_t field, uint32_t wire) { Varint((static_cast<uint64_t>(field) << 3) | wire); }
    void VarintField(uint32_t field, uint64_t v) {
        Key(field, 0);
        Varint(v);
    }
    // Serves strings, nested messages and packed lists alike, since all three are a length and
    // then the bytes. The length comes first, so a nested message must be complete before it is
    // handed in.
    void Bytes(uint32_t field, const std::string& s) {
        Key(field, 2);
        Varint(s.size());
        m_bytes += s;
    }
    // n must be 4 or 8: any size other than 4 is labelled as a 64-bit value. The bytes are copied
    // in the machine's own order, which matches the wire format on little-endian hosts.
    void Fixed(uint32_t field, const void* p, size_t n) {
        Key(field, n == 4 ? 5 : 1);
        m_bytes.append(static_cast<const char*>(p), n);
    }
    // The values are encoded into a separate buffer first because the field starts with their
    // length in bytes, which depends on how large each value is.
    void Packed(uint32_t field, const std::vector<uint32_t>& values) {
        Pbf inner;
        for (uint32_t v : values) inner.Varint(v);
        Bytes(field, inner.m_bytes);
    }
    const std::string& Data() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -3
// become 0, 1, 2, 5. The left shift is done on the unsigned value, so it cannot overflow, and v >>
// 31 gives all ones for a negative v, which flips the bits.
uint32_t Zig(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
// The command sits in the low three bits and its repeat count above them: one MoveTo is 9, a
// LineTo of three points is 26, a ClosePath is 15.
uint32_t Command(uint32_t id, uint32_t count) { return (id & 7) | (count << 3); }

/// Geometry commands for paths in tile units, with the cursor carried over.
class Geometry {
public:
    void MoveTo(int32_t x, int32_t y) {
        m_commands.push_back(Command(1, 1));
        Delta(x, y);
    }
    void LineTo(const std::vector<std::pair<int32_t, int32_t>>& points) {
        m_commands.push_back(Command(2, static_cast<uint32_t>(points.size())));
        for (const auto& p : points) Delta(p.first, p.second);
    }
    // Closing takes no coordinates and leaves the cursor on the ring's last vertex. In the town's
    // lake at extent 4096 the outer ring ends at (409, 1638), so the island's MoveTo to (819, 819)
    // is stored as the step (410, -819). Resetting the cursor here would displace every later
    // ring.
    void Close() { m_commands.push_back(Command(7, 1)); }
    // Points must hold at least one entry. The first vertex is not repeated at the end, as Close
    // joins the last one back to it: four corners give a MoveTo, a LineTo of three points and a
    // ClosePath.
    void Ring(const std::vector<std::pair<int32_t, int32_t>>& points) {
        MoveTo(points[0].first, points[0].second);
        LineTo(std::vector<std::pair<int32_t, int32_t>>(points.begin() + 1, points.end()));
        Close();
    }
    const std::vector<uint32_t>& Commands() const { return m_commands; }

private:
    // Takes absolute coordinates and stores the step from the cursor, then moves the cursor there.
    // The step itself must fit in int32, which is a tighter limit than the coordinates fitting on
    // their own.
    void Delta(int32_t x, int32_t y) {
        m_commands.push_back(Zig(x - m_x));
        m_commands.push_back(Zig(y - m_y));
        m_x = x;
        m_y = y;
    }
    std::vector<uint32_t> m_commands;
    // Decoders start the cursor at (0, 0) for each feature, so a Geometry has to begin there too.
    // One object holds the whole geometry of a feature, and it can be reused for features in other
    // layers.
    int32_t m_x = 0, m_y = 0;
};

/// One layer: keys and string values are interned as features are added.
class Layer {
public:
    Layer(std::string name, uint32_t version, uint32_t extent)
        : m_name(std::move(name)), m_version(version), m_extent(extent) {}

    // Tags are stored as pairs of indexes into the layer's key and value lists. In the town's road
    // layer the first feature gets 0, 0, 1, 1 and the street 0, 2: the key "class" is found again,
    // while "street" is a new value. An id of 0 means none, and without tags the field is left
    // out.
    void Feature(uint32_t type, const Geometry& g, const std::vector<std::pair<std::string, std::string>>& tags,
                 uint64_t id = 0) {
        Pbf f;
        if (id) f.VarintField(1, id);
        std::vector<uint32_t> t;
        for (const auto& kv : tags) {
            t.push_back(Intern(m_keys, kv.first));
            t.push_back(Value(kv.second));
        }
        if (!t.empty()) f.Packed(2, t);
        f.VarintField(3, type);
        f.Packed(4, g.Commands());
        m_features.push_back(f.Data());
    }
    /// A value of another type than string, already encoded.
    uint32_t RawValue(const std::string& encoded) {
        // The returned index is the position in this layer's value list, so it means nothing in
        // another layer.
        m_values.push_back(encoded);
        return static_cast<uint32_t>(m_values.size() - 1);
    }
    // The numbers in tags must come from RawValue on this same layer, which is why values are
    // registered before the feature that uses them. Nothing here checks that an index exists.
    void FeatureWithValues(uint32_t type, const Geometry& g,
                           const std::vector<std::pair<std::string, uint32_t>>& tags) {
        Pbf f;
        std::vector<uint32_t> t;
        for (const auto& kv : tags) {
            t.push_back(Intern(m_keys, kv.first));
            t.push_back(kv.second);
        }
        f.Packed(2, t);
        f.VarintField(3, type);
        f.Packed(4, g.Commands());
        m_features.push_back(f.Data());
    }
    // Keys and values are written in the order they were added, because features refer to them by
    // position. The features go out ahead of both lists, so a reader can resolve tags only once it
    // has gone through the whole layer.
    std::string Encode() const {
        Pbf l;
        l.VarintField(15, m_version);
        l.Bytes(1, m_name);
        for (const std::string& f : m_features) l.Bytes(2, f);
        for (const std::string& k : m_keys) l.Bytes(3, k);
        for (const std::string& v : m_values) l.Bytes(4, v);
        l.VarintField(5, m_extent);
        return l.Data();
    }

private:
    // Entries are appended and never moved or removed, so indexes already encoded into earlier
    // features stay valid. The search is linear, which suits the handful of keys a layer has here.
    static uint32_t Intern(std::vector<std::string>& list, const std::string& s) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == s) return static_cast<uint32_t>(i);
        list.push_back(s);
        return static_cast<uint32_t>(list.size() - 1);
    }
    // Wraps the string as field 1 of a value message and appends it without looking for an equal
    // one, so the same text used by two features takes two entries.
    uint32_t Value(const std::string& s) {
        Pbf v;
        v.Bytes(1, s);
        return RawValue(v.Data());
    }

    std::string m_name;
    uint32_t m_version, m_extent;
    // Features and values hold finished messages, while keys hold plain text; Encode adds only the
    // field number and length to each.
    std::vector<std::string> m_features, m_keys, m_values;
};

std::string Tile(const std::vector<Layer>& layers) {
    Pbf t;
    for (const Layer& l : layers) t.Bytes(3, l.Encode());
    return t.Data();
}

/// A small town in every layer the style draws, in tile units of `extent`.
std::string TownTile(uint32_t version, uint32_t extent) {
    const int32_t e = static_cast<int32_t>(extent);
    auto at = [e](double f) { return static_cast<int32_t>(f * e); };
    std::vector<Layer> layers;

    Layer water("water", version, extent);
    Geometry lake;
    lake.Ring({{at(0.1), at(0.1)}, {at(0.4), at(0.1)}, {at(0.4), at(0.4)}, {at(0.1), at(0.4)}});
    // An island: a hole, wound the other way.
    lake.Ring({{at(0.2), at(0.2)}, {at(0.2), at(0.3)}, {at(0.3), at(0.3)}, {at(0.3), at(0.2)}});
    water.Feature(3, lake, {});
    layers.push_back(water);

    Layer landuse("landuse", version, extent);
    Geometry park;
    park.Ring({{at(0.5), at(0.5)}, {at(0.9), at(0.5)}, {at(0.9), at(0.9)}, {at(0.5), at(0.9)}});
    landuse.Feature(3, park, {{"class", "park"}}, 7);
    layers.push_back(landuse);

    Layer building("building", version, extent);
    Geometry block;
    block.Ring({{at(0.6), at(0.2)}, {at(0.7), at(0.2)}, {at(0.7), at(0.3)}, {at(0.6), at(0.3)}});
    block.Ring({{at(0.75), at(0.2)}, {at(0.85), at(0.2)}, {at(0.85), at(0.3)}, {at(0.75), at(0.3)}});
    building.Feature(3, block, {});
    layers.push_back(building);

    Layer road("road", version, extent);
    Geometry main;
    main.MoveTo(-64, at(0.45));
    main.LineTo({{at(0.5), at(0.47)}, {e + 64, at(0.44)}});
    road.Feature(2, main, {{"class", "primary"}, {"oneway", "true"}}, 42);
    Geometry street;
    street.MoveTo(at(0.45), -64);
    street.LineTo({{at(0.46), at(0.5)}, {at(0.44), e + 64}});
    street.MoveTo(at(0.2), at(0.6));
    street.LineTo({{at(0.4), at(0.8)}});
    road.Feature(2, street, {{"class", "street"}});
    Geometry rail;
    rail.MoveTo(0, at(0.95));
    rail.LineTo({{e, at(0.9)}});
    road.Feature(2, rail, {{"class", "major_rail"}});
    layers.push_back(road);

    Layer admin("admin", version, extent);
    Geometry border;
    border.MoveTo(at(0.98), 0);
    border.LineTo({{at(0.97), e}});
    const uint32_t level = admin.RawValue([] {
        Pbf v;
        v.VarintField(5, 4);  // uint
        return v.Data();
    }());
    const uint32_t maritime = admin.RawValue([] {
        Pbf v;
        v.VarintField(7, 0);  // bool
        return v.Data();
    }());
    admin.FeatureWithValues(2, border, {{"admin_level", level}, {"maritime", maritime}});
    layers.push_back(admin);

    Layer roadLabel("road_label", version, extent);
    roadLabel.Feature(2, main, {{"class", "primary"}, {"name", "Rama IV Road"}, {"name_en", "Rama IV Road"}});
    layers.push_back(roadLabel);

    Layer place("place_label", version, extent);
    Geometry town;
    town.MoveTo(at(0.5), at(0.5));
    place.Feature(
        1, town,
        {{"type", "town"}, {"name", "\xE0\xB8\x81\xE0\xB8\xA3\xE0\xB8\xB8\xE0\xB8\x87"}, {"name_en", "Krung"}});
    const uint32_t rank = place.RawValue([] {
        Pbf v;
        v.VarintField(6, Zig(-3));  // sint
        return v.Data();
    }());
    const uint32_t area = place.RawValue([] {
        Pbf v;
        const float f = 2.5f;
        v.Fixed(2, &f, 4);  // float
        return v.Data();
    }());
    const uint32_t pop = place.RawValue([] {
        Pbf v;
        const double d = 12345.5;
        v.Fixed(3, &d, 8);  // double
        return v.Data();
    }());
    Geometry village;
    village.MoveTo(at(0.3), at(0.7));
    place.FeatureWithValues(1, village, {{"localrank", rank}, {"scalerank", area}, {"population", pop}});
    layers.push_back(place);

    Layer poi("poi_label", version, extent);
    Geometry shops;  // a multipoint
    shops.MoveTo(at(0.55), at(0.35));
    shops.MoveTo(at(0.65), at(0.4));
    poi.Feature(1, shops, {{"maki", "park"}, {"name", "Lumphini"}, {"localrank", "1"}});
    layers.push_back(poi);

    Layer station("rail_station_label", version, extent);
    Geometry stop;
    stop.MoveTo(at(0.8), at(0.92));
    station.Feature(1, stop, {{"maki", "rail"}, {"name", "Hua Lamphong"}});
    layers.push_back(station);

    return Tile(layers);
}

/// Labels and roads far outside the tile: west of Greenwich, south of the
/// equator, and at the ends of the int32 coordinate range.
std::string FarTile() {
    // Halving keeps the longest step encodable: lo is -1073741824 and hi is 1073741823, so hi - lo
    // is 2147483647, exactly the largest int32. With the full limits the subtraction in Geometry
    // would overflow.
    const int32_t lo = std::numeric_limits<int32_t>::min() / 2, hi = std::numeric_limits<int32_t>::max() / 2;
    std::vector<Layer> layers;
    Layer place("place_label", 2, 4096);
    // At 4096 units to a tile, -5000000 is about 1,221 tiles west and 9000000 about 2,197 tiles
    // south. The last spot is the tile's centre, an ordinary label among the extreme ones.
    const std::vector<std::pair<int32_t, int32_t>> spots = {
        {-5000000, 2000}, {2000, 9000000}, {-5000000, 9000000}, {lo, lo}, {hi, hi}, {lo, hi}, {2048, 2048}};
    int n = 0;
    for (const auto& p : spots) {
        Geometry g;
        g.MoveTo(p.first, p.second);
        place.Feature(1, g, {{"type", "city"}, {"name", "Far " + std::to_string(n++)}});
    }
    layers.push_back(place);
    Layer road("road", 2, 4096);
    Geometry across;
    across.MoveTo(lo, 2048);
    across.LineTo({{2048, 2048}, {hi, 2100}});
    road.Feature(2, across, {{"class", "primary"}, {"oneway", "true"}});
    layers.push_back(road);
    Layer label("road_label", 2, 4096);
    label.Feature(2, across, {{"class", "primary"}, {"name", "Long Road"}});
    layers.push_back(label);
    Layer water("water", 2, 4096);
    Geometry sea;
    // The tile is a tiny part of this square, so its edges lie far outside any view and the fill
    // has to come from clipping. The top edge is the longest step a Geometry can store.
    sea.Ring({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}});
    water.Feature(3, sea, {});
    layers.push_back(water);
    return Tile(layers);
}

// Used for finished seed programs and encoded tiles alike, since both are plain bytes by now. The
// result is passed up so that main can report a failed write.
bool Save(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    FuzzSeedWriter w;
    w.Bytes(bytes);
    return w.Save((folder / name).string());
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path out(argv[1]);
    const fs::path draw2d = out / "draw2d", render = out / "render", tile = out / "tile";
    // Folders that already exist are accepted, so the tool can run again over its earlier output.
    // A folder that cannot be made throws, which ends the program before any seed is written.
    for (const fs::path& p : {draw2d, render, tile}) fs::create_directories(p);
    bool ok = true;
    // The &= does not short-circuit, so a failed write leaves ok false but the remaining seeds are
    // still attempted.
    ok &= Save(draw2d, "seed-lines", Draw2DLines().Data());
    ok &= Save(draw2d, "seed-polygons", Draw2DPolygons().Data());
    ok &= Save(draw2d, "seed-dashes", Draw2DDashes().Data());
    ok &= Save(draw2d, "seed-text", Draw2DText().Data());
    ok &= Save(draw2d, "seed-images", Draw2DImages().Data());
    ok &= Save(draw2d, "seed-hostile", Draw2DHostile().Data());
    ok &= Save(render, "seed-scrolls", RenderScrolls().Data());
    ok &= Save(render, "seed-perspective", RenderPerspective().Data());
    ok &= Save(render, "seed-hostile-view", RenderHostileView().Data());
    ok &= Save(render, "seed-buffers-order", RenderBuffersAndOrder().Data());
    ok &= Save(tile, "seed-town-v2.mvt", TownTile(2, 4096));
    // The same town under layer version 1 and a much coarser grid of 256 units, where truncation
    // moves the corners by a larger share of the tile.
    ok &= Save(tile, "seed-town-v1.mvt", TownTile(1, 256));
    ok &= Save(tile, "seed-far.mvt", FarTile());
    if (!ok) {
        std::fprintf(stderr, "zq_fuzz_seeds: cannot write the seeds into %s\n", argv[1]);
        return 1;
    }
    // The 13 is typed in and not counted: six draw2d, four render and three tile seeds. It has to
    // be changed by hand when a Save is added or removed.
    std::printf("zq_fuzz_seeds: 13 seeds in %s\n", argv[1]);
    return 0;
}
