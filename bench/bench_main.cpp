// zq_bench: frame cost of the map library on the Bangkok sample, against
// the floor (bare arithmetic, memcpy) and against drawing with cairo directly.
//
//   zq_bench [--zq_smoke] [--zq_callgrind=KEY=IR,...] [--zq_table=FILE] [benchmark options]
//
// --zq_smoke runs every benchmark for one iteration (CI keeps them building
// and running); --zq_callgrind passes instruction counts measured by
// scripts/bench.sh into the table; --zq_table also writes the table to FILE.
// The benchmarks report their runs on stderr; stdout gets the one table of
// the seven figures.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchScene.h"
#include "CairoReplay.h"
#include "ColdFrames.h"
#include "FigureTable.h"
#include "MapLayerElement.h"
#include "NullRender.h"
#include "NullSurface.h"
#include "RecordingGraphics.h"
#include "StyleLayerElement.h"
#include "TableReporter.h"
#include "VertexLoops.h"
#include "ZQMap.h"
#include "ZQ_Common/Style/StyleDocument.h"

namespace {

using namespace zqbench;
using ZQ_Common::CGraphics;
using ZQ_Common::CPixelBuffer;
using ZQ_Common::CZQMapObject;
using ZQ_Common::CZQMapRender;
using ZQ_Common::CZQMapRender2D;
using ZQ_Common::CZQMapView;
using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRect;
using ZQ_Common::CZQRectDouble;
using zqtest::Call;
using zqtest::NullRender;
using zqtest::NullSurface;
using zqtest::RecordingGraphics;

struct Size {
    int w, h;
    std::string Name() const { return std::to_string(w) + "x" + std::to_string(h); }
};
const Size kSizes[] = {{800, 480}, {480, 272}};
/// The scroll of the scrolled-frame benchmark, and how many scrolls run
/// before the view is put back (200 pixels across, well inside the data).
const int kScrollX = 5, kScrollY = 3, kScrollsPerReset = 40;

const char* ModeName(BenchScene::Mode m) { return m == BenchScene::TopDown ? "topdown" : "perspective"; }

/// One scene per size and mode, made on first use and kept for the run.
BenchScene& Scene(Size s, BenchScene::Mode mode) {
    static std::map<std::string, std::unique_ptr<BenchScene>> scenes;
    const std::string key = s.Name() + ModeName(mode);
    std::unique_ptr<BenchScene>& p = scenes[key];
    if (!p) p.reset(new BenchScene(s.w, s.h, mode));
    return *p;
}

/// The zooms figure 12 compares perspective with top-down at: the
/// perspective scene's own (16) and the one `zqmap drive` drives at (17).
const double kSameZooms[] = {16, 17};

std::string ZoomName(double zoom) { return std::to_string(static_cast<int>(zoom)); }

/// A scene at a zoom of its own, for figure 12.
BenchScene& ZoomScene(Size s, BenchScene::Mode mode, double zoom) {
    if (zoom == BenchScene::DefaultZoom(mode)) return Scene(s, mode);
    static std::map<std::string, std::unique_ptr<BenchScene>> scenes;
    const std::string key = s.Name() + ModeName(mode) + ZoomName(zoom);
    std::unique_ptr<BenchScene>& p = scenes[key];
    if (!p) p.reset(new BenchScene(s.w, s.h, mode, zoom));
    return *p;
}

/// The drawing calls of one full frame of a scene, and their replays:
/// every call, and only those that reach the surface.
struct RecordedFrame {
    std::unique_ptr<RecordingGraphics> recorder;
    std::unique_ptr<CairoReplay> replay, visible;
    size_t differing = 0;
};

RecordedFrame& Recorded(Size s, BenchScene::Mode mode) {
    static std::map<std::string, std::unique_ptr<RecordedFrame>> frames;
    const std::string key = s.Name() + ModeName(mode);
    std::unique_ptr<RecordedFrame>& p = frames[key];
    if (!p) {
        p.reset(new RecordedFrame);
        BenchScene& scene = Scene(s, mode);
        scene.Reset();
        p->recorder.reset(new RecordingGraphics(s.w, s.h, true));
        scene.DrawFrameOnto(*p->recorder);
        p->replay.reset(new CairoReplay(s.w, s.h, p->recorder->calls, false));
        p->visible.reset(new CairoReplay(s.w, s.h, p->recorder->calls, true));
        p->replay->Draw();
        // Antialiased edges may differ by a level or two; count what differs more.
        p->differing = p->replay->DifferingPixels(p->recorder->Data(), p->recorder->Stride(), 8);
        if (const char* dir = std::getenv("ZQ_BENCH_PICTURES")) {
            const std::string base = std::string(dir) + "/" + key;
            p->recorder->SavePng(base + "-library.png");
            p->replay->SavePng(base + "-cairo.png");
        }
    }
    return *p;
}

// ------------------------------------------------------------ 1: vertices

/// The vertices of every feature in view of the top-down 800 × 480 scene.
struct VertexSet {
    std::vector<CZQPointDouble> points;
};

const VertexSet& Vertices() {
    static const VertexSet set = [] {
        VertexSet v;
        BenchScene& scene = Scene(kSizes[0], BenchScene::TopDown);
        scene.Reset();
        CZQMapView* view = scene.Map().MapView();
        const CZQPointDouble a = view->VpToGp(CZQPointDouble(0, 0));
        const CZQPointDouble b = view->VpToGp(CZQPointDouble(scene.Width(), scene.Height()));
        const CZQRectDouble r(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        for (const zqmap::DecodedTile& tile : BenchScene::Tiles().Tiles())
            for (const zqmap::TileLayer& layer : tile.layers)
                for (const zqmap::TileFeature& f : layer.features) {
                    if (f.bounds.maxX < r.minX || f.bounds.minX > r.maxX || f.bounds.maxY < r.minY ||
                        f.bounds.minY > r.maxY)
                        continue;
                    for (const zqmap::TileFeature::Path& p : f.parts)
                        v.points.insert(v.points.end(), p.begin(), p.end());
                }
        return v;
    }();
    return set;
}

void VertexBare(benchmark::State& state) {
    const VertexSet& v = Vertices();
    CZQMapView& view = *Scene(kSizes[0], BenchScene::TopDown).Map().MapView();
    const VertexLoops::Coefficients k = VertexLoops::From(view);
    if (VertexLoops::Bare(k, v.points.data(), v.points.size()) !=
        VertexLoops::Library(view, v.points.data(), v.points.size())) {
        state.SkipWithError("the bare loop does not give the library's pixels");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(VertexLoops::Bare(k, v.points.data(), v.points.size()));
    state.counters["points"] = static_cast<double>(v.points.size());
}

void VertexLibrary(benchmark::State& state) {
    const VertexSet& v = Vertices();
    CZQMapView& view = *Scene(kSizes[0], BenchScene::TopDown).Map().MapView();
    for (auto _ : state) benchmark::DoNotOptimize(VertexLoops::Library(view, v.points.data(), v.points.size()));
    state.counters["points"] = static_cast<double>(v.points.size());
}

/// All the points as one polygon through the top-down renderer onto a
/// surface that draws nothing: a vertex as the renderers convert it (the
/// call into the view, the offset, the store), the per-call work spread
/// over every point.
void VertexRenderer(benchmark::State& state) {
    const VertexSet& v = Vertices();
    CZQMapView view = *Scene(kSizes[0], BenchScene::TopDown).Map().MapView();
    NullSurface surface(kSizes[0].w, kSizes[0].h);
    CZQMapRender2D renderer(kSizes[0].w, kSizes[0].h, &view);
    CZQMapRender& r = renderer;
    r.Graphics(&surface);
    r.SetCutType(0, 0);
    CZQPointDouble* points = const_cast<CZQPointDouble*>(v.points.data());
    for (auto _ : state) r.Polygon(points, static_cast<unsigned>(v.points.size()), 0);
    state.counters["points"] = static_cast<double>(v.points.size());
}

// -------------------------------------------------------------- 2 to 4: frames

void SetPrimitiveCounters(benchmark::State& state, const RecordingGraphics& rec) {
    state.counters["primitives"] = static_cast<double>(rec.Primitives());
    state.counters["points"] = static_cast<double>(rec.Points());
    for (int kind = Call::Image; kind < Call::KindCount; ++kind) {
        const size_t n = rec.Count(static_cast<Call::Kind>(kind));
        if (n) state.counters[Call::KindName(static_cast<Call::Kind>(kind))] = static_cast<double>(n);
    }
}

void FullFrame(benchmark::State& state, Size s, BenchScene::Mode mode) {
    BenchScene& scene = Scene(s, mode);
    const RecordingGraphics& rec = *Recorded(s, mode).recorder;
    scene.Reset();
    for (auto _ : state) scene.FullFrame();
    SetPrimitiveCounters(state, rec);
}

/// A full frame at one of figure 12's zooms, with its primitives counted.
void ZoomFrame(benchmark::State& state, Size s, BenchScene::Mode mode, double zoom) {
    BenchScene& scene = ZoomScene(s, mode, zoom);
    RecordingGraphics rec(s.w, s.h, false);
    scene.Reset();
    scene.DrawFrameOnto(rec);
    scene.Reset();
    for (auto _ : state) scene.FullFrame();
    SetPrimitiveCounters(state, rec);
}

/// Draw(5, 3) timed frame by frame; every 40 scrolls the view is put back
/// and a full frame drawn, outside the timing.
void ScrollFrame(benchmark::State& state, Size s) {
    BenchScene& scene = Scene(s, BenchScene::TopDown);
    scene.Reset();
    int scrolls = 0;
    for (auto _ : state) {
        if (scrolls == kScrollsPerReset) {
            scene.Reset();
            scrolls = 0;
        }
        const auto t0 = std::chrono::steady_clock::now();
        scene.ScrollFrame(kScrollX, kScrollY);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        ++scrolls;
    }
    scene.Reset();
}

void CairoFrame(benchmark::State& state, Size s, BenchScene::Mode mode, bool visibleOnly) {
    RecordedFrame& f = Recorded(s, mode);
    CairoReplay& replay = visibleOnly ? *f.visible : *f.replay;
    for (auto _ : state) replay.Draw();
    SetPrimitiveCounters(state, *f.recorder);
    state.counters["differing pixels"] = static_cast<double>(f.differing);
    state.counters["steps"] = static_cast<double>(replay.Steps());
}

/// The display elements alone: the same frame through a renderer that
/// draws nothing, so the host's share of a frame can be told apart.
void ElementsOnly(benchmark::State& state, Size s, BenchScene::Mode mode) {
    BenchScene& scene = Scene(s, mode);
    scene.Reset();
    CZQMapView* view = scene.Map().MapView();
    NullSurface surface(s.w, s.h);
    NullRender render(static_cast<unsigned>(s.w), static_cast<unsigned>(s.h), view);
    render.Graphics(&surface);
    for (auto _ : state) {
        view->UpdateMatrix(0, 0);
        render.SetCutType(0, 0);
        for (zqmap::MapLayerElement* e : scene.Scene().Elements()) e->Render(&render, nullptr);
    }
    state.counters["calls"] = static_cast<double>(render.calls / state.iterations());
}

// ------------------------------------------------------------ 5: the floor
//
// Every floor benchmark but the warm memcpy cycles through rings of frames
// larger together than the last-level cache (ColdFrames), so each copy,
// fill or clear reads and writes memory as it does on the device, whose
// cache is far smaller than a frame.

/// Rings of surface pairs of the frame size holding a drawn frame, and the
/// scroll copy's rectangles for Draw(5, 3) as the map object forms them:
/// the whole surface moved by the scroll plus 10 pixels, the source cut by 10.
struct FloorSurfaces {
    std::vector<std::unique_ptr<CGraphics>> front, back;
    CZQRect dest, source;
    explicit FloorSurfaces(Size s) {
        const size_t n = ColdFrames::RingLength(static_cast<size_t>(s.w) * s.h * 4);
        for (size_t k = 0; k < n; ++k) {
            front.emplace_back(new CGraphics);
            back.emplace_back(new CGraphics);
            front.back()->Initialize(s.w, s.h, 0xF2EFE9);
            back.back()->Initialize(s.w, s.h, 0xF2EFE9);
            front.back()->DrawImage(nullptr, Scene(s, BenchScene::TopDown).Map().GetGraphics(), nullptr, nullptr);
        }
        dest = CZQRect(kScrollX + 10, kScrollY + 10, s.w - 1, s.h - 1);
        source = CZQRect(10, 10, s.w - 1, s.h - 1);
    }
};

/// A ring of frame-sized byte buffers, each holding `fill`.
std::vector<std::vector<unsigned char>> ByteRing(size_t bytes, unsigned char fill) {
    return std::vector<std::vector<unsigned char>>(ColdFrames::RingLength(bytes),
                                                   std::vector<unsigned char>(bytes, fill));
}

/// memcpy of one frame from a ring of sources to a ring of destinations.
void FloorMemcpy(benchmark::State& state, Size s) {
    const size_t bytes = static_cast<size_t>(s.w) * s.h * 4;
    std::vector<std::vector<unsigned char>> a = ByteRing(bytes, 1), b = ByteRing(bytes, 2);
    size_t k = 0;
    for (auto _ : state) {
        std::memcpy(b[k].data(), a[k].data(), bytes);
        benchmark::ClobberMemory();
        k = k + 1 == a.size() ? 0 : k + 1;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["ring"] = static_cast<double>(a.size());
}

/// The same copy between two buffers only, which stay in the cache: what
/// the floor would be if the frame lived there.
void FloorMemcpyWarm(benchmark::State& state, Size s) {
    const size_t bytes = static_cast<size_t>(s.w) * s.h * 4;
    std::vector<unsigned char> a(bytes, 1), b(bytes, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void FloorFill(benchmark::State& state, Size s) {
    const size_t pixels = static_cast<size_t>(s.w) * s.h;
    std::vector<std::vector<uint32_t>> ring(ColdFrames::RingLength(pixels * 4), std::vector<uint32_t>(pixels, 1));
    size_t k = 0;
    for (auto _ : state) {
        std::fill(ring[k].begin(), ring[k].end(), 0xFFF2EFE9u);
        benchmark::ClobberMemory();
        k = k + 1 == ring.size() ? 0 : k + 1;
    }
}

void FloorScrollCopy(benchmark::State& state, Size s) {
    FloorSurfaces f(s);
    size_t k = 0;
    for (auto _ : state) {
        f.back[k]->DrawImage(&f.dest, f.front[k].get(), &f.source, nullptr);
        k = k + 1 == f.front.size() ? 0 : k + 1;
    }
}

void FloorClear(benchmark::State& state, Size s) {
    FloorSurfaces f(s);
    size_t k = 0;
    for (auto _ : state) {
        f.back[k]->ClearColor(0xF2EFE9);
        k = k + 1 == f.back.size() ? 0 : k + 1;
    }
}

/// cairo's own block copy: a front surface painted with the SOURCE
/// operator onto a back one, shifted by the scroll, over the scroll copy's
/// rectangle, through rings of cairo surfaces.
void FloorCairoSource(benchmark::State& state, Size s) {
    const size_t n = ColdFrames::RingLength(static_cast<size_t>(s.w) * s.h * 4);
    const CGraphics& picture = *Scene(s, BenchScene::TopDown).Map().GetGraphics();
    std::vector<cairo_surface_t*> a, b;
    std::vector<cairo_t*> cr;
    for (size_t k = 0; k < n; ++k) {
        a.push_back(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.w, s.h));
        b.push_back(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.w, s.h));
        // A real picture: cairo skips the work for a surface it knows is clear.
        cairo_surface_flush(a[k]);
        for (int y = 0; y < s.h; ++y)
            std::memcpy(
                cairo_image_surface_get_data(a[k]) + static_cast<size_t>(y) * cairo_image_surface_get_stride(a[k]),
                picture.Data() + static_cast<size_t>(y) * picture.Stride(), static_cast<size_t>(s.w) * 4);
        cairo_surface_mark_dirty(a[k]);
        cr.push_back(cairo_create(b[k]));
        cairo_set_operator(cr[k], CAIRO_OPERATOR_SOURCE);
    }
    const CZQRect dest(kScrollX + 10, kScrollY + 10, s.w - 1, s.h - 1);
    size_t k = 0;
    for (auto _ : state) {
        cairo_set_source_surface(cr[k], a[k], kScrollX, kScrollY);
        cairo_rectangle(cr[k], dest.left, dest.top, dest.Width(), dest.Height());
        cairo_fill(cr[k]);
        cairo_surface_flush(b[k]);
        k = k + 1 == n ? 0 : k + 1;
    }
    for (size_t j = 0; j < n; ++j) {
        cairo_destroy(cr[j]);
        cairo_surface_destroy(b[j]);
        cairo_surface_destroy(a[j]);
    }
}

// ------------------------------------------------------------ 6: memory

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t HeapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

/// A map object of 800 × 480 with no elements, after one frame has touched
/// its surfaces: what the library itself keeps.
void MeasureMapMemory(FigureTable& table) {
    const size_t rss0 = ResidentBytes(), heap0 = HeapBytes();
    {
        CZQMapObject map(static_cast<unsigned>(kSizes[0].w), static_cast<unsigned>(kSizes[0].h));
        map.Draw(0, 0, 0xF2EFE9);
        map.Draw(0, 0, 0xF2EFE9);
        table.SetValue("memory/resident", static_cast<double>(ResidentBytes() - rss0));
        table.SetValue("memory/heap", static_cast<double>(HeapBytes() - heap0));
    }
}

/// Allocations of one frame, all of them and the display elements' own
/// share (the same frame through NullRender), with the renderer calls that
/// allocate their temporary arrays by design.
void MeasureFrameAllocations(FigureTable& table, Size s, BenchScene::Mode mode, bool scroll) {
    BenchScene& scene = Scene(s, mode);
    const std::string key =
        std::string("alloc/") + (scroll ? "scroll" : "full") + "/" + ModeName(mode) + "/" + s.Name();
    scene.Reset();
    // One scroll first, so the one counted is a scroll after a scroll.
    if (scroll) scene.ScrollFrame(kScrollX, kScrollY);
    size_t total;
    {
        const AllocationCounter count;
        if (scroll)
            scene.ScrollFrame(kScrollX, kScrollY);
        else
            scene.FullFrame();
        total = count.AllocationsSince();
    }
    // The elements' own allocations, through a renderer that draws nothing,
    // for the same view and scroll.
    CZQMapView view = *scene.Map().MapView();
    NullSurface surface(s.w, s.h);
    NullRender render(static_cast<unsigned>(s.w), static_cast<unsigned>(s.h), &view);
    render.Graphics(&surface);
    size_t elements;
    {
        zqmap::MapScene& ms = scene.Scene();
        render.SetCutType(scroll ? kScrollX : 0, scroll ? kScrollY : 0);
        // One pass first: what the stand-in renderer's first frame builds
        // (its view, caches of text metrics) is no cost of the elements.
        for (zqmap::MapLayerElement* e : ms.Elements()) e->Render(&render, nullptr);
        render.polygons = render.pointLists = render.calls = 0;
        const AllocationCounter count;
        for (zqmap::MapLayerElement* e : ms.Elements()) e->Render(&render, nullptr);
        elements = count.AllocationsSince();
    }
    scene.Reset();
    table.SetValue(key + "/total", static_cast<double>(total));
    table.SetValue(key + "/elements", static_cast<double>(elements));
    table.SetValue(key + "/polygons", static_cast<double>(render.polygons));
    table.SetValue(key + "/pointlists", static_cast<double>(render.pointLists));
    table.SetValue(key + "/calls", static_cast<double>(render.calls));
}

// ------------------------------------------------------------ 8: styles

/// A scene of 800 × 480, top-down, drawn with a third-party style (null
/// when the style was not fetched).
BenchScene* StyleScene(const std::string& name) {
    static std::map<std::string, std::unique_ptr<zqstyle::StyleDocument>> styles;
    static std::map<std::string, std::unique_ptr<BenchScene>> scenes;
    std::unique_ptr<BenchScene>& s = scenes[name];
    if (!s) {
        try {
            styles[name].reset(new zqstyle::StyleDocument(zqstyle::StyleDocument::Load(BenchScene::StylePath(name))));
        } catch (const zqstyle::StyleError&) {
            return nullptr;
        }
        s.reset(new BenchScene(800, 480, BenchScene::TopDown, styles[name].get()));
    }
    return s.get();
}

void StyleFullFrame(benchmark::State& state, std::string name) {
    BenchScene* scene = StyleScene(name);
    if (!scene) {
        state.SkipWithError("style not fetched (scripts/fetch-styles.sh)");
        return;
    }
    scene->Reset();
    for (auto _ : state) scene->FullFrame();
}

void StyleScrollFrame(benchmark::State& state, std::string name) {
    BenchScene* scene = StyleScene(name);
    if (!scene) {
        state.SkipWithError("style not fetched (scripts/fetch-styles.sh)");
        return;
    }
    scene->Reset();
    int scrolls = 0;
    for (auto _ : state) {
        if (scrolls == kScrollsPerReset) {
            scene->Reset();
            scrolls = 0;
        }
        const auto t0 = std::chrono::steady_clock::now();
        scene->ScrollFrame(kScrollX, kScrollY);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        ++scrolls;
    }
    scene->Reset();
}

/// Reading and compiling a style document, from the file.
void StyleLoad(benchmark::State& state, std::string name) {
    const std::string path = BenchScene::StylePath(name);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(zqstyle::StyleDocument::Load(path));
        } catch (const zqstyle::StyleError& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
}

/// The style engine's allocations in a full frame of the day style and of
/// bright-v9 (the elements through the stand-in renderer, after one warm
/// pass), and the features they drew.
void MeasureStyleAllocations(FigureTable& table) {
    for (const char* name : {"day", "bright-v9"}) {
        BenchScene* scene = std::string(name) == "day" ? &Scene(kSizes[0], BenchScene::TopDown) : StyleScene(name);
        if (!scene) continue;
        scene->Reset();
        CZQMapView view = *scene->Map().MapView();
        NullSurface surface(800, 480);
        NullRender render(800, 480, &view);
        render.Graphics(&surface);
        render.SetCutType(0, 0);
        for (zqmap::MapLayerElement* e : scene->Scene().Elements()) e->Render(&render, nullptr);
        render.calls = 0;
        size_t allocations;
        {
            const AllocationCounter count;
            for (zqmap::MapLayerElement* e : scene->Scene().Elements()) e->Render(&render, nullptr);
            allocations = count.AllocationsSince();
        }
        table.SetValue(std::string("style/alloc/") + name, static_cast<double>(allocations));
        table.SetValue(std::string("style/calls/") + name, static_cast<double>(render.calls));
    }
}

/// Steady-state allocations of single lines and images through each
/// renderer onto a real surface: there must be none.
void MeasureLineAndImageAllocations(FigureTable& table) {
    for (BenchScene::Mode mode : {BenchScene::TopDown, BenchScene::Perspective}) {
        BenchScene& scene = Scene(kSizes[0], mode);
        scene.Reset();
        CZQMapRender* r = scene.Map().MapRender();
        r->Graphics(scene.Map().GetGraphics());
        const CZQPointDouble c = scene.View().center;
        CZQPointDouble a(c.x - 0.001, c.y - 0.0005), b(c.x + 0.001, c.y + 0.0007);
        CPixelBuffer image(9, 9, 0x3366CC);
        const int n = 200;
        r->Line(a, b, 3, 0x884422);
        r->DrawImageCenter(a, &image, nullptr);
        size_t lines, images;
        {
            const AllocationCounter count;
            for (int i = 0; i < n; ++i) r->Line(a, b, 3, 0x884422);
            lines = count.AllocationsSince();
        }
        {
            const AllocationCounter count;
            for (int i = 0; i < n; ++i) r->DrawImageCenter(b, &image, nullptr);
            images = count.AllocationsSince();
        }
        table.SetValue(std::string("alloc/line/") + ModeName(mode), static_cast<double>(lines) / n);
        table.SetValue(std::string("alloc/image/") + ModeName(mode), static_cast<double>(images) / n);
        scene.Reset();
    }
}

// ------------------------------------------- 8: perspective detail rules

/// The near half of a perspective picture (the rows below the middle) with
/// the detail-by-distance rules on and off: the share of its pixels that
/// differ visibly (by more than 16 of 255 in a channel). Labels and symbols
/// are left out of both pictures, since the rules free room for others.
void MeasureNearHalf(FigureTable& table, Size s) {
    BenchScene on(s.w, s.h, BenchScene::Perspective), off(s.w, s.h, BenchScene::Perspective);
    off.Scene().DetailByDistance(false);
    for (BenchScene* b : {&on, &off}) {
        for (zqmap::MapLayerElement* e : b->Scene().Elements()) {
            const auto* layer = dynamic_cast<zqmap::StyleLayerElement*>(e);
            if (layer && layer->Layer() && layer->Layer()->type == zqstyle::StyleLayer::Symbol) e->Visible(false);
        }
        b->FullFrame();
    }
    const CGraphics& a = *on.Map().GetGraphics();
    const CGraphics& b = *off.Map().GetGraphics();
    size_t differing = 0, all = 0;
    for (int y = s.h / 2; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x, ++all) {
            const unsigned long p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            for (int c = 0; c < 3; ++c) {
                const int d = static_cast<int>((p >> (8 * c)) & 0xFF) - static_cast<int>((q >> (8 * c)) & 0xFF);
                if (d > 16 || d < -16) {
                    ++differing;
                    break;
                }
            }
        }
    table.SetValue("nearhalf/" + s.Name(), all ? 100.0 * static_cast<double>(differing) / all : 0);
}

// ------------------------------------------------------------------ main

void RegisterAll(bool smoke) {
    std::vector<benchmark::internal::Benchmark*> all;
    all.push_back(benchmark::RegisterBenchmark("vertex/bare", VertexBare));
    all.push_back(benchmark::RegisterBenchmark("vertex/library", VertexLibrary));
    all.push_back(benchmark::RegisterBenchmark("vertex/renderer", VertexRenderer));
    for (BenchScene::Mode mode : {BenchScene::TopDown, BenchScene::Perspective})
        for (Size s : kSizes) {
            const std::string tail = std::string("/") + ModeName(mode) + "/" + s.Name();
            all.push_back(benchmark::RegisterBenchmark(("frame/full" + tail).c_str(), FullFrame, s, mode));
            all.push_back(benchmark::RegisterBenchmark(("frame/cairo" + tail).c_str(), CairoFrame, s, mode, false));
            all.push_back(
                benchmark::RegisterBenchmark(("frame/cairovisible" + tail).c_str(), CairoFrame, s, mode, true));
            all.push_back(benchmark::RegisterBenchmark(("frame/elements" + tail).c_str(), ElementsOnly, s, mode));
        }
    for (Size s : kSizes)
        for (double zoom : kSameZooms)
            for (BenchScene::Mode mode : {BenchScene::TopDown, BenchScene::Perspective}) {
                if (zoom == BenchScene::DefaultZoom(mode)) continue;  // figure 2's frame/full
                const std::string name =
                    std::string("frame/zoom/") + ModeName(mode) + "/" + ZoomName(zoom) + "/" + s.Name();
                all.push_back(benchmark::RegisterBenchmark(name.c_str(), ZoomFrame, s, mode, zoom));
            }
    for (Size s : kSizes) {
        all.push_back(benchmark::RegisterBenchmark(("frame/scroll/topdown/" + s.Name()).c_str(), ScrollFrame, s)
                          ->UseManualTime());
        all.push_back(benchmark::RegisterBenchmark(("floor/memcpy/" + s.Name()).c_str(), FloorMemcpy, s));
        all.push_back(benchmark::RegisterBenchmark(("floor/memcpywarm/" + s.Name()).c_str(), FloorMemcpyWarm, s));
        all.push_back(benchmark::RegisterBenchmark(("floor/fill/" + s.Name()).c_str(), FloorFill, s));
        all.push_back(benchmark::RegisterBenchmark(("floor/scrollcopy/" + s.Name()).c_str(), FloorScrollCopy, s));
        all.push_back(benchmark::RegisterBenchmark(("floor/clear/" + s.Name()).c_str(), FloorClear, s));
        all.push_back(benchmark::RegisterBenchmark(("floor/cairosource/" + s.Name()).c_str(), FloorCairoSource, s));
    }
    for (const char* style : {"bright-v9", "basic-v9"}) {
        all.push_back(benchmark::RegisterBenchmark((std::string("style/full/") + style + "/800x480").c_str(),
                                                   StyleFullFrame, std::string(style)));
        all.push_back(benchmark::RegisterBenchmark((std::string("style/scroll/") + style + "/800x480").c_str(),
                                                   StyleScrollFrame, std::string(style))
                          ->UseManualTime());
    }
    for (const char* style : {"day", "bright-v9"})
        all.push_back(
            benchmark::RegisterBenchmark((std::string("style/load/") + style).c_str(), StyleLoad, std::string(style)));
    for (benchmark::internal::Benchmark* b : all) {
        b->Unit(benchmark::kMicrosecond);
        if (smoke) b->Iterations(1)->Repetitions(1);
    }
}

/// --zq_callgrind=full=123,scroll=45 into the table as callgrind/full, ...
void ReadCallgrind(const std::string& list, FigureTable& table) {
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(at, end - at);
        const size_t eq = item.find('=');
        if (eq != std::string::npos) table.SetValue("callgrind/" + item.substr(0, eq), std::stod(item.substr(eq + 1)));
        at = end + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    FigureTable table;
    // Before anything else is allocated, so the heap is fresh.
    MeasureMapMemory(table);

    bool smoke = false;
    std::string tableFile;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--zq_smoke") {
            smoke = true;
        } else if (a.rfind("--zq_callgrind=", 0) == 0) {
            ReadCallgrind(a.substr(std::strlen("--zq_callgrind=")), table);
        } else if (a.rfind("--zq_table=", 0) == 0) {
            tableFile = a.substr(std::strlen("--zq_table="));
        } else {
            args.push_back(argv[i]);
        }
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    try {
        BenchScene::Tiles();
    } catch (const std::exception& e) {
        std::cerr << "zq_bench: cannot load the sample tiles from " << BenchScene::TilesPath() << ": " << e.what()
                  << "\n  run scripts/fetch-sample-data.sh, or set ZQMAP_TILES\n";
        return 1;
    }
    for (Size s : kSizes)
        for (BenchScene::Mode mode : {BenchScene::TopDown, BenchScene::Perspective})
            MeasureFrameAllocations(table, s, mode, false);
    for (Size s : kSizes) MeasureFrameAllocations(table, s, BenchScene::TopDown, true);
    MeasureLineAndImageAllocations(table);
    MeasureStyleAllocations(table);
    for (Size s : kSizes) MeasureNearHalf(table, s);

    RegisterAll(smoke);
    TableReporter reporter(table);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    table.Print(std::cout);
    if (!tableFile.empty()) {
        std::ofstream f(tableFile);
        table.Print(f);
    }
    return 0;
}
