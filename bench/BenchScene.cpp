#include "BenchScene.h"

#include <cstdlib>
#include <memory>

#include "MapLayerElement.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "cli/Commands.h"

#ifndef ZQ_BENCH_THIRD_PARTY
#  define ZQ_BENCH_THIRD_PARTY ".cache/styles"
#endif
#ifndef ZQ_BENCH_STYLES
#  define ZQ_BENCH_STYLES "styles"
#endif
#ifndef ZQ_BENCH_DEFAULT_TILES
#  define ZQ_BENCH_DEFAULT_TILES ".cache/sample/bangkok"
#endif

namespace zqbench {

using ZQ_Common::CGraphics;
using ZQ_Common::CZQMapRender;
using ZQ_Common::CZQPointDouble;

std::string BenchScene::TilesPath() {
    const char* env = std::getenv("ZQMAP_TILES");
    // A variable that is set but empty counts as unset.
    return env && *env ? env : ZQ_BENCH_DEFAULT_TILES;
}

const zqmap::TileSet& BenchScene::Tiles() {
    // The released pointer is never deleted, so scenes destroyed during program exit can still
    // refer to the tiles. If loading throws, the unique_ptr frees the partial set and the next
    // call tries again.
    static const zqmap::TileSet* tiles = [] {
        std::unique_ptr<zqmap::TileSet> t(new zqmap::TileSet);
        std::unique_ptr<zqmap::TileSource> source = zqmap::TileSource::Open(TilesPath());
        t->Load(*source);
        return t.release();
    }();
    return *tiles;
}

BenchScene::BenchScene(int width, int height, Mode mode, const zqstyle::StyleDocument* style)
    : BenchScene(width, height, mode, style, DefaultZoom(mode)) {}

BenchScene::BenchScene(int width, int height, Mode mode, double zoom)
    : BenchScene(width, height, mode, nullptr, zoom) {}

BenchScene::BenchScene(int width, int height, Mode mode, const zqstyle::StyleDocument* style, double zoom)
    : m_width(width),
      m_height(height),
      m_scene(Tiles(), style ? *style : DayStyle()),
      m_map(static_cast<unsigned>(width), static_cast<unsigned>(height)) {
    m_scene.Install(m_map);
    m_view.center = CZQPointDouble(zqmap::Commands::kSampleLon, zqmap::Commands::kSampleLat);
    m_view.perspective = mode == Perspective;
    m_view.scale = zqmap::WebMercator::ScaleForZoom(zoom);
    m_view.tilt = 30;
    Reset();
}

// The body runs while both members are alive; afterwards the map, declared later, is destroyed
// before the scene.
BenchScene::~BenchScene() { m_scene.Remove(m_map); }

unsigned long BenchScene::Background() const { return m_scene.Background(const_cast<ZQ_Common::CZQMapObject&>(m_map)); }

const zqstyle::StyleDocument& BenchScene::DayStyle() {
    static const zqstyle::StyleDocument* style =
        new zqstyle::StyleDocument(zqstyle::StyleDocument::Load(StylePath("day"), zqmap::MapScene::StyleOptions()));
    return *style;
}

std::string BenchScene::StylePath(const std::string& name) {
    if (name == "day" || name == "night" || name == "osm-qa")
        return std::string(ZQ_BENCH_STYLES) + "/" + name + ".json";
    return std::string(ZQ_BENCH_THIRD_PARTY) + "/" + name + "/style.json";
}

void BenchScene::FullFrame() { m_map.Draw(0, 0, Background()); }

void BenchScene::ScrollFrame(int dx, int dy) { m_map.Draw(dx, dy, Background()); }

void BenchScene::Reset() {
    m_view.Apply(m_map);
    FullFrame();
}

void BenchScene::DrawFrameOnto(CGraphics& surface) {
    CZQMapRender* render = m_map.MapRender();
    // Clearing comes first because the elements are drawn over the background.
    surface.ClearColor(Background());
    render->Graphics(&surface);
    m_map.MapView()->UpdateMatrix(0, 0);
    render->SetCutType(0, 0);
    for (zqmap::MapLayerElement* e : m_scene.Elements()) e->Render(render, nullptr);
}

}  // namespace zqbench
