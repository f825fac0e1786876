#include "PanCommand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>

#include "CommandSetup.h"
#include "RouteSupport.h"
#include "ZQTrunc.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Scene/RouteElement.h"
#include "output/FrameCompare.h"
#include "output/FrameWriter.h"
#include "output/ProgressBar.h"

namespace zqmap {

using ZQ_Common::CGraphics;
using ZQ_Common::CZQMapObject;
using ZQ_Common::CZQPointDouble;

const std::vector<Option>& PanOptions() {
    static const std::vector<Option> o = {
        kTiles,
        kCenter,
        {"zoom", "Z", "zoom level, 0 to 22 (default 15; see --center)"},
        kScale,
        kSize,
        kRotate,
        kLang,
        kStyle,
        kCacheMb,
        {"frames", "N", "scrolled frames after the first full one (default 40)"},
        {"step", "DX,DY", "scroll per frame in pixels: the map moves DX right, DY down (default -6,2)"},
        {"out", "DIR", "folder for the frames, made inside a folder that exists (default out/pan)"},
        {"check", "", "compare every scrolled frame with a full redraw of the same view"},
        kRoute,
        kAttribution};
    return o;
}

/// A scroll sequence through the library's partial redraw.
///
/// With `check`, a second map checks every step: it holds a full redraw of
/// the previous view, scrolls it by the same step, and the result is
/// compared with a full redraw of the new view (the camera's Settle, which
/// keeps the scrolled transform to the pixel). Outside the overlap band no pixel may differ by more than the
/// tolerance. The written frames themselves carry every earlier step's
/// band, so they are only measured: how many pixels differ visibly.
///
/// Tiles stream in while the map moves: the first frame waits for its
/// tiles, the others never do. When the store reports that a tile arrived
/// over ground already on screen, the next step is drawn in full at the
/// scrolled position (a settled frame) and counted.
/// With `check` the store must load only between steps (no loader thread),
/// so that both maps see the same tiles.
PanResult Pan(StyleSources& sources, const zqstyle::StyleDocument& style, const std::string& lang,
              const ViewSettings& v, int w, int h, int frames, int dx, int dy, const std::string& dir, bool check,
              std::ostream& out, std::ostream& err, BlankMapWarning& blank, const std::vector<CZQPointDouble>& route) {
    PanResult r;
    TileStore& store = *sources.Primary();
    MapScene scene(sources, style, lang);
    const std::string credit = sources.Credit();
    PrintWarnings(scene, err);
    // The written frames keep labels clear of the attribution where they
    // can (the first, full frame); the check's frames compare the library's
    // scroll with full redraws and so keep nothing clear.
    const ZQ_Common::CZQRect attribution = FrameWriter::AttributionBox(w, h, credit);
    scene.KeepClear(attribution);
    CZQMapObject map(static_cast<unsigned>(w), static_cast<unsigned>(h));
    CZQMapObject reference(static_cast<unsigned>(w), static_cast<unsigned>(h));
    scene.Install(map);
    RouteElement routeElement(route);
    if (!route.empty()) RouteElement::Install(map, scene, routeElement);
    ZQ_Common::CZQMapCamera camera(map);
    ZQ_Common::CZQMapCamera referenceCamera(reference);
    v.Apply(camera);
    const unsigned long background = scene.Background(map);
    LoadView(map, sources, err);
    // A first full frame places the labels; then time full redraws alone.
    camera.Draw(background);
    blank.Check(store, style, err);
    const int repeats = 3;
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < repeats; ++k) {
        camera.Settle();
        camera.Draw(background);
    }
    r.fullMs = Milliseconds(std::chrono::steady_clock::now() - t0) / repeats;
    FrameWriter::Save(FrameWriter::Compose(map, credit), FramePath(dir, 0));
    if (check) {
        scene.KeepClear(ZQ_Common::CZQRect(0, 0, -1, -1));
        scene.Install(reference);
        if (!route.empty()) RouteElement::Install(reference, scene, routeElement);
        v.Apply(referenceCamera);
        referenceCamera.Draw(background);
        scene.KeepClear(attribution);
    }

    const int tolerance = 16;
    size_t visible = 0;
    std::chrono::steady_clock::duration scrolling{};
    std::vector<double> steps;
    bool fullNext = false;
    ProgressBar bar(err, "pan", static_cast<size_t>(frames));
    for (int k = 1; k <= frames; ++k) {
        // Without a loader thread the tiles the last frame asked for load here, between frames.
        if (check)
            for (const StyleSources::Entry& e : sources.Entries()) e.store->WaitIdle();
        const bool late = fullNext;
        auto s = std::chrono::steady_clock::now();
        camera.Pan(dx, dy);
        if (late) {
            // A full frame of the scrolled view.
            camera.Settle();
            ++r.lateFrames;
        }
        camera.Draw(background);
        const auto took = std::chrono::steady_clock::now() - s;
        scrolling += took;
        steps.push_back(Milliseconds(took));
        fullNext = false;
        for (const StyleSources::Entry& e : sources.Entries()) {
            if (e.store->NeedsFullFrame()) fullNext = true;
            PrintWarnings(*e.store, err);
        }
        FrameWriter::Save(FrameWriter::Compose(map, credit), FramePath(dir, static_cast<size_t>(k)));
        if (check) scene.KeepClear(ZQ_Common::CZQRect(0, 0, -1, -1));
        if (check && (late || fullNext)) {
            // The reference starts again from a full redraw of this view.
            referenceCamera.Pan(dx, dy);
            referenceCamera.Settle();
            referenceCamera.Draw(background);
        } else if (check) {
            referenceCamera.Pan(dx, dy);
            referenceCamera.Draw(background);
            const CGraphics scrolled = *reference.GetGraphics();
            referenceCamera.Settle();
            // A scrolled frame shows the road names of the frame it scrolled
            // from (LabelFit): the redraw compared with takes its names from
            // that frame's screen too.
            ZQ_Common::CZQRect previous(0, 0, w - 1, h - 1);
            previous.Move(dx, dy);
            scene.FitLabelsIn(previous);
            referenceCamera.Draw(background);
            scene.FitLabelsIn(ZQ_Common::CZQRect(0, 0, -1, -1));
            const CGraphics& full = *reference.GetGraphics();
            const FrameCompare::Result c = FrameCompare::Compare(scrolled, full, dx, dy, tolerance);
            r.largestOutside = std::max(r.largestOutside, c.largestOutside);
            r.largestInside = std::max(r.largestInside, c.largestInside);
            if (c.outside > 0) {
                ++r.failed;
                err << "\nzqmap pan: step " << k << ": the scrolled frame differs from a full redraw at " << c.outside
                    << " pixels outside the overlap band (first at " << c.firstX << "," << c.firstY
                    << ", largest difference " << c.largestOutside << ")\n";
            }
            const FrameCompare::Result seq = FrameCompare::Compare(*map.GetGraphics(), full, 0, 0, tolerance);
            visible += seq.outside;
            // The next step scrolls from a plain full redraw of this view.
            reference.Draw(0, 0, background);
            scene.KeepClear(attribution);
        }
        bar.Step();
    }
    bar.Finish();
    r.frames = static_cast<size_t>(frames);
    r.scrollMs = frames > 0 ? Milliseconds(scrolling) / frames : 0;
    std::sort(steps.begin(), steps.end());
    if (!steps.empty()) r.p95Ms = steps[std::min(steps.size() - 1, steps.size() * 95 / 100)];
    r.sequenceShare = frames > 0 ? 100.0 * visible / (static_cast<double>(frames) * w * h) : 0;
    map.RemoveMapDisplayElement(&routeElement);
    reference.RemoveMapDisplayElement(&routeElement);
    scene.Remove(map);
    if (check) scene.Remove(reference);
    out << std::fixed << std::setprecision(2) << "pan: " << frames << " scrolled frames of " << w << "x" << h << " by ("
        << dx << "," << dy << ") px, " << Describe(v) << "\n"
        << "  full frame:     " << r.fullMs << " ms (mean of " << repeats << ")\n"
        << "  scrolled frame: " << r.scrollMs << " ms (mean of " << frames << "), p95 " << r.p95Ms << " ms\n"
        << "  late tiles:     " << r.lateFrames << " steps drawn in full\n"
        << "  frames: " << FramePath(dir, 0) << " .. " << FramePath(dir, r.frames) << "\n";
    if (check) {
        if (r.failed == 0)
            out << "  check: every step matches a full redraw outside the overlap band (largest difference "
                << r.largestOutside << " of 255, tolerance " << tolerance << "; inside the band " << r.largestInside
                << ")\n";
        else
            out << "  check: " << r.failed << " of " << frames << " steps differ from a full redraw\n";
        out << "  written frames: " << std::setprecision(3) << r.sequenceShare
            << "% of pixels differ visibly from a full redraw (edges of lines cut in earlier bands)\n";
    }
    return r;
}

int PanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandSetup setup("pan",
                       "Scrolls the map frame by frame with the library's partial redraw, writing every frame and the "
                       "time of full and of scrolled frames.",
                       PanOptions(), args, out);
    if (setup.HelpShown()) return 0;
    const CommandLine& cl = setup.Line();
    setup.ReadSize();
    const int w = setup.Width(), h = setup.Height();
    setup.ReadLanguage();
    const int frames = cl.Integer("frames", 40, 1, 2000);
    double sdx = -6, sdy = 2;
    cl.Pair("step", sdx, sdy);
    if (sdx != std::floor(sdx) || sdy != std::floor(sdy)) cl.Fail("--step needs whole pixels");
    if (std::fabs(sdx) > w / 2 || std::fabs(sdy) > h / 2)
        cl.Fail("--step " + cl.Text("step", "") + " is larger than half the picture");
    if (sdx == 0 && sdy == 0) cl.Fail("--step 0,0 does not scroll");
    setup.ReadView(15);
    const zqstyle::StyleDocument& style = setup.LoadStyle(err);
    StyleSources& sources = setup.OpenSources(!cl.Has("check"));
    TileStore& store = setup.Store();
    const std::string dir = setup.OutputFolder("out/pan");
    BlankMapWarning blank;
    const PanResult r = Pan(sources, style, setup.Language(), setup.View(), w, h, frames, ZQ_Common::ZQTrunc(sdx),
                            ZQ_Common::ZQTrunc(sdy), dir, cl.Has("check"), out, err, blank, LoadRoute(cl, store, err));
    return r.failed == 0 ? 0 : 1;
}

}  // namespace zqmap
