// zq_bench_frame: one fixed frame of the Bangkok sample, for counting its
// instructions under callgrind.
//
//   valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no
//            zq_bench_frame FRAME [WxH [ZOOM]]
//
// FRAME is full, scroll (Draw(5, 3)), relabel (a full top-down frame that
// places every label again, as a zoom does) or perspective, drawn by the map
// object; or cairo-full or cairo-perspective, the calls of that full frame
// replayed straight onto cairo. The size defaults to 800x480, the zoom to
// 15 top-down and 16 in perspective. Loading the
// tiles, recording and the warm-up frames run without instrumentation;
// only the one measured frame is counted.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "BenchScene.h"
#include "CairoReplay.h"
#include "RecordingGraphics.h"

int main(int argc, char** argv) {
    using zqbench::BenchScene;
    const std::string frame = argc > 1 ? argv[1] : "full";
    int w = 800, h = 480;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &w, &h) != 2) w = 0;
    const bool cairo = frame.rfind("cairo-", 0) == 0;
    const std::string kind = cairo ? frame.substr(6) : frame;
    const BenchScene::Mode mode = kind == "perspective" ? BenchScene::Perspective : BenchScene::TopDown;
    double zoom = BenchScene::DefaultZoom(mode);
    if (argc > 3 && (std::sscanf(argv[3], "%lf", &zoom) != 1 || !(zoom >= 0 && zoom <= 22))) w = 0;
    if ((kind != "full" && kind != "scroll" && kind != "relabel" && kind != "perspective") ||
        (cairo && (kind == "scroll" || kind == "relabel")) || w <= 0 || h <= 0) {
        std::cerr
            << "usage: zq_bench_frame full|scroll|relabel|perspective|cairo-full|cairo-perspective [WxH [ZOOM]]\n";
        return 2;
    }
    try {
        BenchScene scene(w, h, mode, zoom);
        std::unique_ptr<zqtest::RecordingGraphics> recorder;
        std::unique_ptr<zqbench::CairoReplay> replay;
        // Warm-up: every cache filled, every lazy binding resolved.
        if (cairo) {
            recorder.reset(new zqtest::RecordingGraphics(w, h, true));
            scene.DrawFrameOnto(*recorder);
            replay.reset(new zqbench::CairoReplay(w, h, recorder->calls, false));
            replay->Draw();
        } else {
            scene.FullFrame();
            if (kind == "scroll") scene.ScrollFrame(5, 3);
        }
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_TOGGLE_COLLECT;
        if (cairo)
            replay->Draw();
        else if (kind == "scroll")
            scene.ScrollFrame(5, 3);
        else {
            if (kind == "relabel") scene.Scene().PlaceLabelsAgain();
            scene.FullFrame();
        }
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_STOP_INSTRUMENTATION;
    } catch (const std::exception& e) {
        std::cerr << "zq_bench_frame: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
