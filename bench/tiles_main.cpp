// zq_bench_tiles: the tile store's figures on an archive, one run each.
//
//   zq_bench_tiles startup TILES [RUNS [AGAINST]]  ms from opening TILES to the first
//                                               frame drawn (median of RUNS, default 5);
//                                               with AGAINST, the rounds alternate
//                                               TILES, AGAINST, TILES, ... after one
//                                               untimed round of each
//   zq_bench_tiles memory TILES SCREENS [MB]    peak resident memory while panning
//                                               SCREENS screen widths (cache of MB MiB)
//   zq_bench_tiles stream TILES FRAMES [STEP]   pan steps of STEP px (default 6) while
//                                               tiles stream in: p95 step, the same
//                                               path warm (median, p95), late full frames
//
// Every run is 800 × 480, top-down, from the sample's river (100.4935,
// 13.7490), drawn through zqmap's tile store, scene and default style as
// `zqmap pan` draws. Start-up is at zoom 12, where the sample's own tiles
// draw, so that the sample and a large archive draw the same picture and
// only the archive differs; the pans are at zoom 13. Each result is one
// line "key value ..." on standard output for scripts/bench.sh.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ZQMap.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/TileStore.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "cli/CommandSupport.h"
#include "cli/ViewSettings.h"

using namespace ZQ_Common;

namespace {

const int kWidth = 800, kHeight = 480;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// A line of /proc/self/status in KiB ("VmHWM", "VmRSS").
double StatusMiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, std::strlen(key), key) == 0) return std::atof(line.c_str() + std::strlen(key) + 1) / 1024;
    return 0;
}

zqmap::ViewSettings View(double zoom) {
    zqmap::ViewSettings v;
    v.center = CZQPointDouble(100.4935, 13.7490);
    v.scale = zqmap::WebMercator::ScaleForZoom(zoom);
    return v;
}

/// The default day style, as zqmap draws.
const zqstyle::StyleDocument& Style() {
    static const zqstyle::StyleDocument* style =
        new zqstyle::StyleDocument(zqstyle::StyleDocument::Load(ZQ_BENCH_TILES_STYLES "/day.json"));
    return *style;
}

std::unique_ptr<zqmap::TileStore> Open(const std::string& path, size_t cacheMiB) {
    zqmap::TileStore::Settings s;
    s.cacheBytes = cacheMiB << 20;
    return std::unique_ptr<zqmap::TileStore>(new zqmap::TileStore(zqmap::TileSource::Open(path), s));
}

/// Opening, the first view's tiles and the first frame.
double StartUp(const std::string& path) {
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<zqmap::TileStore> store = Open(path, 64);
    zqmap::MapScene scene(*store, Style(), "en");
    CZQMapObject map(kWidth, kHeight);
    scene.Install(map);
    CZQMapCamera camera(map);
    View(12).Apply(camera);
    std::ostringstream quiet;
    zqmap::LoadView(map, *store, quiet);
    camera.Draw(scene.Background(map));
    const double ms = Ms(std::chrono::steady_clock::now() - t0);
    scene.Remove(map);
    return ms;
}

/// Pans along rows of the archive's block: `screens` screen widths in
/// steps of `step` pixels, a screen height down at the end of each row of
/// `rowScreens` screens, back the other way on the next. Returns the
/// steps' times; counts the late frames.
std::vector<double> Pan(zqmap::TileStore& store, double screens, int step, int rowScreens, size_t& late) {
    zqmap::MapScene scene(store, Style(), "en");
    CZQMapObject map(kWidth, kHeight);
    scene.Install(map);
    const unsigned long background = scene.Background(map);
    CZQMapCamera camera(map);
    View(13).Apply(camera);
    std::ostringstream quiet;
    zqmap::LoadView(map, store, quiet);
    camera.Draw(background);
    std::vector<double> steps;
    const long long total = static_cast<long long>(screens * kWidth / step);
    const long long perRow = static_cast<long long>(rowScreens) * kWidth / step;
    bool full = false;
    late = 0;
    for (long long k = 0; k < total; ++k) {
        const long long row = k / perRow;
        const int dx = row % 2 == 0 ? -step : step;
        const bool turn = k % perRow == perRow - 1;
        const auto t0 = std::chrono::steady_clock::now();
        camera.Pan(turn ? 0 : dx, turn ? -kHeight : 0);
        if (full) {
            camera.Settle();
            ++late;
        }
        camera.Draw(background);
        steps.push_back(Ms(std::chrono::steady_clock::now() - t0));
        // A turn jumps a whole screen: its frame is full anyway, not late.
        full = store.NeedsFullFrame() && !turn;
        store.TakeEvents();
    }
    scene.Remove(map);
    return steps;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() < 2) {
        std::cerr << "usage: zq_bench_tiles startup|memory|stream TILES ...\n";
        return 2;
    }
    try {
        if (a[0] == "startup") {
            const int runs = std::max(1, a.size() > 2 ? std::atoi(a[2].c_str()) : 5);
            if (a.size() > 3) {
                // Interleaved, so that a change in the machine's load over
                // the run weighs on both alike; the untimed round loads the
                // style, the fonts and the files' pages for both.
                StartUp(a[1]);
                StartUp(a[3]);
                std::vector<double> t, u;
                for (int k = 0; k < runs; ++k) {
                    t.push_back(StartUp(a[1]));
                    u.push_back(StartUp(a[3]));
                }
                std::sort(t.begin(), t.end());
                std::sort(u.begin(), u.end());
                std::printf("startup_ms %.2f against_ms %.2f\n", t[t.size() / 2], u[u.size() / 2]);
                return 0;
            }
            std::vector<double> t;
            for (int k = 0; k < runs; ++k) t.push_back(StartUp(a[1]));
            std::sort(t.begin(), t.end());
            std::printf("startup_ms %.2f\n", t[t.size() / 2]);
            return 0;
        }
        if (a[0] == "memory") {
            const double screens = a.size() > 2 ? std::atof(a[2].c_str()) : 200;
            const size_t mb = a.size() > 3 ? static_cast<size_t>(std::atoi(a[3].c_str())) : 64;
            // What the process holds before any tile: libraries, fonts and
            // one map object with its first (empty) frame.
            {
                zqmap::TileSet none;
                zqmap::MapScene scene(none, Style(), "en");
                CZQMapObject map(kWidth, kHeight);
                scene.Install(map);
                map.Draw(0, 0, scene.Background(map));
                scene.Remove(map);
            }
            const double base = StatusMiB("VmRSS:");
            std::unique_ptr<zqmap::TileStore> store = Open(a[1], mb);
            size_t late = 0;
            Pan(*store, screens, 64, 25, late);
            const zqmap::TileStore::Stats s = store->GetStats();
            const struct mallinfo2 heap = mallinfo2();
            std::printf(
                "memory_peak_mib %.1f base_mib %.1f budget_mib %zu cache_peak_mib %.1f heap_in_use_mib %.1f "
                "loaded %zu evictions %zu\n",
                StatusMiB("VmHWM:"), base, mb, s.peakCacheBytes / 1048576.0, heap.uordblks / 1048576.0, s.loaded,
                s.evictions);
            return 0;
        }
        if (a[0] == "stream") {
            const double frames = a.size() > 2 ? std::atof(a[2].c_str()) : 600;
            const int step = a.size() > 3 ? std::atoi(a[3].c_str()) : 6;
            std::unique_ptr<zqmap::TileStore> store = Open(a[1], 64);
            size_t late = 0, warmLate = 0;
            std::vector<double> steps = Pan(*store, frames * step / kWidth, step, 1000000, late);
            // The same path again, every tile now decoded and cached: the
            // warm scrolled steps the streaming ones are held against.
            std::vector<double> warm = Pan(*store, frames * step / kWidth, step, 1000000, warmLate);
            std::sort(steps.begin(), steps.end());
            std::sort(warm.begin(), warm.end());
            auto p95 = [](const std::vector<double>& v) { return v[std::min(v.size() - 1, v.size() * 95 / 100)]; };
            std::printf("stream_p95_ms %.2f warm_ms %.2f warm_p95_ms %.2f late %zu frames %zu loaded %zu\n", p95(steps),
                        warm[warm.size() / 2], p95(warm), late, steps.size(), store->GetStats().loaded);
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "zq_bench_tiles: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "zq_bench_tiles: unknown figure " << a[0] << "\n";
    return 2;
}
