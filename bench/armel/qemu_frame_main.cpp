// zq_qemu_frame: one fixed frame of the Bangkok sample for the armel build,
// for counting its instructions and soft-float calls under qemu with the
// zq_qemu_counter plugin (scripts/bench.sh --armel runs it).
//
//   qemu-arm -L ROOT -plugin zq_qemu_counter.so,out=FILE zq_qemu_frame FRAME [WxH]
//
// FRAME is full, scroll (Draw(5, 3) after a full frame) or perspective; the
// size defaults to 480x272. Loading the tiles and the warm-up frames are
// not counted; only the measured frame lies between the marks. Prints where
// each object is loaded, and the plugin's group numbers with their names.
#include <cstdio>
#include <iostream>
#include <string>

#include "BenchScene.h"
#include "QemuFrameMarker.h"

int main(int argc, char** argv) {
    using zqbench::BenchScene;
    using zqbench::QemuFrameMarker;
    const std::string kind = argc > 1 ? argv[1] : "full";
    int w = 480, h = 272;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &w, &h) != 2) w = 0;
    if ((kind != "full" && kind != "scroll" && kind != "perspective") || w <= 0 || h <= 0 || argc > 3) {
        std::cerr << "usage: zq_qemu_frame full|scroll|perspective [WxH]\n";
        return 2;
    }
    QemuFrameMarker::NameGroups(std::cout);
    try {
        BenchScene scene(w, h, kind == "perspective" ? BenchScene::Perspective : BenchScene::TopDown);
        // Warm-up: a second full frame (and the scroll once) so every cache
        // is filled and every lazy binding resolved.
        scene.FullFrame();
        if (kind == "scroll") {
            scene.ScrollFrame(5, 3);
            scene.Reset();
        }
        QemuFrameMarker::Start();
        if (kind == "scroll")
            scene.ScrollFrame(5, 3);
        else
            scene.FullFrame();
        QemuFrameMarker::Stop();
    } catch (const std::exception& e) {
        std::cerr << "zq_qemu_frame: " << e.what() << "\n";
        return 1;
    }
    for (int g = 0; g < QemuFrameMarker::GroupCount; ++g)
        std::cout << "group " << g << " " << QemuFrameMarker::GroupName(g) << "\n";
    std::cout << "group 15 " << QemuFrameMarker::GroupName(15) << "\n";
    return 0;
}
