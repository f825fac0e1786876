// Fuzz target: the style engine on any style document, drawing one tile.
//
// Input: a style document (JSON), then a NUL byte, then the bytes of one
// vector tile (plain, or gzip or zlib compressed). The document is parsed
// and compiled as zqmap loads a style; when it loads and the tile decodes,
// zqmap's scene is built from both and drawn as a host would: full frames at
// three zooms (so zoom filters, minzoom and maxzoom, and zoom functions
// change), a scroll, a rotated frame and a perspective frame; and each
// layer's features are counted as the `style` command does. Sprites are
// looked for beside the document in a folder that does not exist.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Inflater.h"
#include "StyleLayerElement.h"
#include "ZQMap.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Tiles/DecodedTile.h"
#include "ZQ_Common/Tiles/MvtDecoder.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/WebMercator.h"

using namespace ZQ_Common;

namespace {

constexpr size_t kInflateLimit = 8u << 20;
constexpr unsigned int kWidth = 160;
constexpr unsigned int kHeight = 120;

void SetScale(CZQMapView& view, double degreesPerPixel, double lat) {
    view.ScaleX(degreesPerPixel);
    view.ScaleY(zqmap::WebMercator::LatitudeScale(degreesPerPixel, lat));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string text = input.substr(0, split);
    std::string bytes = split == std::string::npos ? std::string() : input.substr(split + 1);

    zqstyle::StyleDocument style;
    try {
        style = zqstyle::StyleDocument::Parse(text, "fuzz.json", "/nonexistent-zq-fuzz");
    } catch (const zqstyle::StyleError&) {
        return 0;
    }
    for (const zqstyle::StyleLayer& l : style.Layers()) {
        // Every compiled expression evaluates, with and without a feature.
        for (int k = 0; k < zqstyle::StyleProperty::Count; ++k) {
            const zqstyle::StyleProperty::Id id = static_cast<zqstyle::StyleProperty::Id>(k);
            l.Get(id).Evaluate(zqstyle::StyleContext(k % 23), nullptr);
            l.Value(id, zqstyle::StyleContext(k % 23));
            if (zqstyle::StyleProperty::Of(id).kind == zqstyle::StyleProperty::Enum)
                l.EnumIndex(id, zqstyle::StyleContext(k % 23));
        }
        l.filter.Test(zqstyle::StyleContext(14), nullptr);
    }
    if (bytes.size() >= 2 &&
        (static_cast<unsigned char>(bytes[0]) == 0x1f || static_cast<unsigned char>(bytes[0]) == 0x78)) {
        std::string plain, error;
        if (!zqmap::Inflater::Inflate(bytes, plain, error, kInflateLimit)) return 0;
        bytes.swap(plain);
    }
    zqmap::TileId id;
    id.z = 12;
    id.x = 3190;
    id.y = 1889;
    zqmap::DecodedTile tile;
    std::string error;
    if (bytes.empty() || !zqmap::MvtDecoder::Decode(bytes, id, tile, error)) return 0;
    zqmap::TileSet tiles;
    tiles.Add(tile);
    const CZQRectDouble b = tiles.Bounds();
    zqmap::MapScene scene(tiles, style, "en");
    scene.Build();
    for (const zqmap::StyleLayerElement* e : scene.LayerElements()) e->Matching(13.5);
    CZQMapObject map(kWidth, kHeight);
    scene.Install(map);
    CZQMapView& view = *map.MapView();
    const double lon = (b.minX + b.maxX) / 2.0, lat = (b.minY + b.maxY) / 2.0;
    const double fit = (b.maxX - b.minX) / kWidth;
    view.SetCenter(CZQPointDouble(lon, lat));
    for (double zoomIn : {1.0, 4.0, 16.0}) {
        SetScale(view, fit / zoomIn, lat);
        map.Draw(0, 0, scene.Background(map));
    }
    map.Draw(7, -5, scene.Background(map));
    view.AlwaysNorth(false);
    view.Rotate(0.7);
    map.Draw(0, 0, scene.Background(map));
    map.Render3D(true);
    map.Draw(0, 0, scene.Background(map));
    scene.Remove(map);
    return 0;
}
