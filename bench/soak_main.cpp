// zq_soak: a long session of the map over the Bangkok sample, measuring
// whether memory stays flat.
//
//   zq_soak [--frames N] [--every K] [--size WxH] [--tiles PATH]
//
// Drives one map through zqmap's tile store, scene and the library's
// camera for N frames (default 100000) of gestures in a fixed pseudo-random
// order: drags (scrolled frames, a settle at the end), zooms about a point,
// turns, and perspective drives with the tilt moving, switched on and off
// again. Every K frames (default 1000) it prints the resident memory and
// the heap in use, after giving free memory back to the system, so that
// what the allocator keeps cached does not pass for growth. The summary is
// the growth from the end of the warm-up (frame N/10, 10000 of the long
// run) to the end; the goal is less than 1 MiB.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ZQMap.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Style/StyleError.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/TileStore.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

using ZQ_Common::CZQMapCamera;
using ZQ_Common::CZQMapObject;
using ZQ_Common::CZQPointDouble;

namespace {

struct Memory {
    long rssKiB;
    long heapKiB;
};

Memory Measure() {
    malloc_trim(0);
    Memory m{0, 0};
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        long size = 0, resident = 0;
        if (std::fscanf(f, "%ld %ld", &size, &resident) == 2) m.rssKiB = resident * (sysconf(_SC_PAGESIZE) / 1024);
        std::fclose(f);
    }
    const struct mallinfo2 mi = mallinfo2();
    m.heapKiB = static_cast<long>((mi.uordblks + mi.hblkhd) / 1024);
    return m;
}

/// The soak's own dice: the same sequence on every machine.
struct Dice {
    unsigned long long state = 0x2545F4914F6CDD1DULL;
    unsigned Next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(state >> 33);
    }
    int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<unsigned>(hi - lo + 1)); }
};

int Usage(const char* message) {
    std::fprintf(stderr, "zq_soak: %s\nusage: zq_soak [--frames N] [--every K] [--size WxH] [--tiles PATH]\n", message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 100000, every = 1000;
    int width = 480, height = 272;
    std::string tiles = ZQ_SOAK_DEFAULT_TILES;
    if (const char* env = std::getenv("ZQMAP_TILES")) tiles = env;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage(("option " + a + " needs a value").c_str());
        const char* v = argv[++i];
        if (a == "--frames")
            frames = std::atol(v);
        else if (a == "--every")
            every = std::atol(v);
        else if (a == "--size") {
            if (std::sscanf(v, "%dx%d", &width, &height) != 2) return Usage("--size needs WxH");
        } else if (a == "--tiles")
            tiles = v;
        else
            return Usage(("unknown option " + a).c_str());
    }
    if (frames < 10 || every < 1 || width < 64 || height < 64 || width > 4096 || height > 4096)
        return Usage("--frames at least 10, --every at least 1, --size 64 to 4096");

    try {
        const zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(ZQ_SOAK_STYLES "/day.json");
        zqmap::TileStore::Settings settings;
        zqmap::TileStore store(zqmap::TileSource::Open(tiles), settings);
        zqmap::MapScene scene(store, style, "en");
        CZQMapObject map(static_cast<unsigned>(width), static_cast<unsigned>(height));
        scene.Install(map);
        const CZQPointDouble home(100.4935, 13.749);
        ZQ_Common::CZQMapView* view = map.MapView();
        view->SetCenter(home);
        view->ScaleX(zqmap::WebMercator::ScaleForZoom(15));
        view->ScaleY(zqmap::WebMercator::LatitudeScale(zqmap::WebMercator::ScaleForZoom(15), home.y));
        map.Update(0, 0);
        store.Request(view, false);
        store.WaitIdle();
        CZQMapCamera camera(map);
        const unsigned long background = scene.Background(map);
        const CZQPointDouble middle(width / 2.0, height / 2.0);

        Dice dice;
        std::vector<std::pair<long, Memory>> samples;
        const long warmup = frames / 10;
        size_t counts[4] = {0, 0, 0, 0};
        size_t jumps = 0;
        long warmLoaded = -1;  // tiles loaded when the warm-up ended
        const auto t0 = std::chrono::steady_clock::now();
        long frame = 0;
        camera.Draw(background);
        samples.emplace_back(0, Measure());
        while (frame < frames) {
            // One gesture of 10 to 40 frames.
            const int kind = dice.Between(0, 9);  // 0-5 drag, 6-7 zoom, 8 turn, 9 drive
            const int length = dice.Between(10, 40);
            int dx = dice.Between(-8, 8), dy = dice.Between(-8, 8);
            // The view stays over the sample's middle, where there is
            // something to draw: drags lead back towards the Grand Palace
            // once the view has wandered, and a view that zooms or turns
            // itself off the data jumps back (a full frame).
            const CZQPointDouble c = camera.Center();
            if (std::fabs(c.x - home.x) > 0.04) dx = c.x > home.x ? 6 : -6;
            if (std::fabs(c.y - home.y) > 0.03) dy = c.y > home.y ? -6 : 6;
            if (std::fabs(c.x - home.x) > 0.08 || std::fabs(c.y - home.y) > 0.06) {
                camera.Center(home);
                ++jumps;
            }
            const double zoom = zqmap::WebMercator::ZoomForScale(camera.ScaleX());
            const double factor = zoom > 16.5 ? 0.98 : zoom < 13.5 ? 1.02 : (dice.Between(0, 1) ? 1.02 : 0.98);
            const CZQPointDouble about(dice.Between(0, width - 1), dice.Between(0, height - 1));
            const double turn = dice.Between(0, 1) ? 2.0 : -2.0;
            if (kind == 9) camera.Perspective(true);
            ++counts[kind <= 5 ? 0 : kind <= 7 ? 1 : kind == 8 ? 2 : 3];
            for (int k = 0; k < length && frame < frames; ++k) {
                if (kind <= 5)
                    camera.Pan(dx, dy);
                else if (kind <= 7)
                    camera.Zoom(factor, about);
                else if (kind == 8)
                    camera.Heading(camera.Heading() + turn, middle);
                else {
                    camera.Pan(0, 5);
                    camera.Tilt(35 + 15 * std::sin(k * 0.2));
                }
                camera.Draw(background);
                if (store.NeedsFullFrame()) camera.Settle();
                store.TakeEvents();
                ++frame;
                if (frame % every == 0) {
                    samples.emplace_back(frame, Measure());
                    if (warmLoaded < 0 && frame >= warmup) warmLoaded = static_cast<long>(store.GetStats().loaded);
                    std::printf("frame %7ld: resident %7ld KiB, heap in use %7ld KiB\n", frame,
                                samples.back().second.rssKiB, samples.back().second.heapKiB);
                    std::fflush(stdout);
                }
            }
            if (kind == 9) camera.Perspective(false);
            camera.Settle();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        scene.Remove(map);

        // The first sample at or after the end of the warm-up, and the last one.
        const Memory* atWarmup = &samples.back().second;
        long warmFrame = samples.back().first;
        for (auto it = samples.rbegin(); it != samples.rend(); ++it)
            if (it->first >= warmup) {
                atWarmup = &it->second;
                warmFrame = it->first;
            }
        const Memory& last = samples.back().second;
        long peak = 0;
        for (const auto& s : samples)
            if (s.first >= warmFrame) peak = std::max(peak, s.second.rssKiB);
        const zqmap::TileStore::Stats st = store.GetStats();
        std::printf(
            "soak: %ld frames of %dx%d in %.1f s (%.2f ms a frame): %zu drags, %zu zooms, %zu turns, "
            "%zu perspective drives, %zu jumps back; %zu tiles loaded, %zu evictions\n",
            frames, width, height, seconds, 1000.0 * seconds / frames, counts[0], counts[1], counts[2], counts[3],
            jumps, st.loaded, st.evictions);
        std::printf(
            "soak: resident memory %ld KiB at frame %ld, %ld KiB at frame %ld (peak after warm-up %ld KiB): "
            "growth %+ld KiB (goal < 1024 KiB)\n",
            atWarmup->rssKiB, warmFrame, last.rssKiB, frames, peak, last.rssKiB - atWarmup->rssKiB);
        std::printf("soak: heap in use %ld KiB at frame %ld, %ld KiB at frame %ld: growth %+ld KiB\n",
                    atWarmup->heapKiB, warmFrame, last.heapKiB, frames, last.heapKiB - atWarmup->heapKiB);
        if (warmLoaded >= 0 && static_cast<long>(st.loaded) > warmLoaded)
            std::printf(
                "soak: %ld tiles were first loaded after the warm-up: their decoded data is part of the "
                "growth (a short run)\n",
                static_cast<long>(st.loaded) - warmLoaded);
    } catch (const zqmap::ZqmapError& e) {
        std::fprintf(stderr, "zq_soak: %s\n", e.what());
        return 1;
    } catch (const zqstyle::StyleError& e) {
        std::fprintf(stderr, "zq_soak: %s\n", e.what());
        return 1;
    }
    return 0;
}
