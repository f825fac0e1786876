// Fuzz target: zqmap's tile decoding and display elements on any bytes.
//
// Input: the bytes of one tile file, as zqmap reads it (gzip or zlib
// compressed, or plain). When they decode, the tile becomes zqmap's scene
// and is drawn as a host would: a full frame, a scroll, closer zooms where
// arrows and more labels show, and a perspective frame. The tile's address
// follows from the input's size, so one tile lands in every quarter of the
// world as the fuzzer grows and shrinks it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Inflater.h"
#include "ZQMap.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Tiles/DecodedTile.h"
#include "ZQ_Common/Tiles/MvtDecoder.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/WebMercator.h"

using namespace ZQ_Common;

namespace {

/// Decompressed tiles larger than this are refused, as a bomb would be.
constexpr size_t kInflateLimit = 8u << 20;
constexpr unsigned int kWidth = 160;
constexpr unsigned int kHeight = 120;

/// The day style of the source tree, which reads every layer the sample
/// schema has.
const zqstyle::StyleDocument& DayStyle() {
    static const zqstyle::StyleDocument* style = new zqstyle::StyleDocument(
        zqstyle::StyleDocument::Load(ZQ_FUZZ_STYLES "/day.json", zqmap::MapScene::StyleOptions()));
    return *style;
}

void SetScale(CZQMapView& view, double degreesPerPixel, double lat) {
    view.ScaleX(degreesPerPixel);
    view.ScaleY(zqmap::WebMercator::LatitudeScale(degreesPerPixel, lat));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (zqmap::Inflater::LooksCompressed(bytes)) {
        std::string plain, error;
        if (!zqmap::Inflater::Inflate(bytes, plain, error, kInflateLimit)) return 0;
        bytes.swap(plain);
    }
    // A zoom-12 tile in each quarter of the world, picked by the input's
    // size, so coordinates of every sign reach the elements: Bangkok (the
    // sample tiles' city), New York, Buenos Aires, Sydney.
    static const int kColumnRow[4][2] = {{3190, 1889}, {1206, 1540}, {1383, 2464}, {3768, 2457}};
    zqmap::TileId id;
    id.z = 12;
    id.x = kColumnRow[size % 4][0];
    id.y = kColumnRow[size % 4][1];
    zqmap::DecodedTile tile;
    std::string error;
    if (!zqmap::MvtDecoder::Decode(bytes, id, tile, error)) return 0;

    zqmap::TileSet tiles;
    tiles.Add(tile);
    tiles.Stats();
    const CZQRectDouble b = tiles.Bounds();
    zqmap::MapScene scene(tiles, DayStyle(), "en");
    CZQMapObject map(kWidth, kHeight);
    scene.Install(map);
    CZQMapView& view = *map.MapView();
    const double lon = (b.minX + b.maxX) / 2.0, lat = (b.minY + b.maxY) / 2.0;
    const double fit = (b.maxX - b.minX) / kWidth;
    view.SetCenter(CZQPointDouble(lon, lat));
    SetScale(view, fit, lat);
    const unsigned long background = scene.Background(map);
    map.Draw(0, 0, background);
    map.Draw(9, -6, background);
    // Closer in, turned: more labels, and one-way arrows.
    SetScale(view, fit / 4.0, lat);
    view.AlwaysNorth(false);
    view.Rotate(0.5);
    map.Draw(0, 0, background);
    SetScale(view, fit / 8.0, lat);
    map.Draw(0, 0, background);
    map.Draw(-7, 4, background);
    map.Render3D(true);
    map.Draw(0, 0, background);
    map.Render3D(false);
    map.Draw(0, 0, background);
    scene.Remove(map);
    return 0;
}
