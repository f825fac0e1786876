// zq_bench_frame: one fixed frame of the Bangkok sample, for counting its
// instructions under callgrind.
//
//   valgrind --tool=callgrind --instr-atstart=no zq_bench_frame full|scroll|perspective
//
// Loading the tiles and the warm-up frames run without instrumentation;
// only the one measured frame is counted.
#include <valgrind/callgrind.h>

#include <cstring>
#include <iostream>

#include "BenchScene.h"

int main(int argc, char** argv) {
    using zqbench::BenchScene;
    const char* frame = argc > 1 ? argv[1] : "full";
    const bool perspective = std::strcmp(frame, "perspective") == 0;
    const bool scroll = std::strcmp(frame, "scroll") == 0;
    if (!perspective && !scroll && std::strcmp(frame, "full") != 0) {
        std::cerr << "usage: zq_bench_frame full|scroll|perspective\n";
        return 2;
    }
    try {
        BenchScene scene(800, 480, perspective ? BenchScene::Perspective : BenchScene::TopDown);
        // Warm-up: every cache filled, every lazy binding resolved.
        scene.FullFrame();
        if (scroll) scene.ScrollFrame(5, 3);
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_TOGGLE_COLLECT;
        if (scroll)
            scene.ScrollFrame(5, 3);
        else
            scene.FullFrame();
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_STOP_INSTRUMENTATION;
    } catch (const std::exception& e) {
        std::cerr << "zq_bench_frame: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
