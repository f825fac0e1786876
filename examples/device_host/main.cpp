// A device host of the map engine, built against the installed package: it
// opens a tile archive and a style, installs the scene on a map object,
// moves the map with the camera as a recorded touch drag says, and writes
// every frame in RGB565 to a file the way a host writes a framebuffer (the
// whole frame at offset 0). Every frame is checked against a full redraw of
// the same view on a second map that shares the scene.
//
//   device_host ARCHIVE STYLE DRAG FRAMEBUFFER
//
// DRAG holds one touch event a line: "down X Y", "move X Y" or "up X Y".
// Exit status 0 when every frame matched, 1 on bad data or a mismatch, 2 on
// a usage error.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <ZQ_Common/Scene/MapScene.h>
#include <ZQ_Common/Style/StyleDocument.h>
#include <ZQ_Common/Tiles/TileSource.h>
#include <ZQ_Common/Tiles/TileStore.h>
#include <ZQ_Common/Tiles/WebMercator.h>
#include <ZQ_Common/ZQMap.h>

using ZQ_Common::CZQMapCamera;
using ZQ_Common::CZQMapObject;
using ZQ_Common::CZQPointDouble;

namespace {

const int kWidth = 320, kHeight = 240;
// Channel difference (8-bit terms) below which two pixels count as equal:
// antialiasing varies by a few levels with a shape's position on the surface.
const int kTolerance = 16;

struct Touch {
    std::string what;
    int x = 0, y = 0;
};

std::vector<uint16_t> Rgb565(CZQMapObject& map) {
    std::vector<uint16_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    map.GetGraphics()->ToRGB565(pixels.data(), kWidth * 2);
    return pixels;
}

int ChannelDifference(uint16_t a, uint16_t b) {
    const int dr = (((a >> 11) & 31) - ((b >> 11) & 31)) * 255 / 31;
    const int dg = (((a >> 5) & 63) - ((b >> 5) & 63)) * 255 / 63;
    const int db = ((a & 31) - (b & 31)) * 255 / 31;
    return std::max(std::abs(dr), std::max(std::abs(dg), std::abs(db)));
}

// Pixels a scrolled frame may draw differently from a full redraw: the
// frame's outermost ring, and the exposed strips of every scroll since the
// last full frame widened by the 10 pixels where fresh drawing meets the
// copy (lines cut there at whole pixels), carried along by later scrolls.
void Scrolled(std::vector<bool>& band, int dx, int dy) {
    std::vector<bool> moved(band.size(), false);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int sx = x - dx, sy = y - dy;
            const bool inside = sx >= 0 && sy >= 0 && sx < kWidth && sy < kHeight;
            moved[y * kWidth + x] = (inside && band[sy * kWidth + sx]) || x == 0 || y == 0 || x == kWidth - 1 ||
                                    y == kHeight - 1 || (dx > 0 && x < dx + 10) || (dx < 0 && x >= kWidth - 10 + dx) ||
                                    (dy > 0 && y < dy + 10) || (dy < 0 && y >= kHeight - 10 + dy);
        }
    band.swap(moved);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: device_host ARCHIVE STYLE DRAG FRAMEBUFFER\n";
        return 2;
    }
    std::vector<Touch> drag;
    std::ifstream in(argv[3]);
    for (Touch t; in >> t.what >> t.x >> t.y;) drag.push_back(t);
    if (drag.empty() || !in.eof()) {
        std::cerr << "device_host: " << argv[3] << ": not a touch recording (lines of down|move|up X Y)\n";
        return 1;
    }
    try {
        // The engine: a style, a store over the archive, a scene on two maps.
        const zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(argv[2], zqmap::MapScene::StyleOptions());
        zqmap::TileStore::Settings settings;
        settings.loaderThread = false;  // one thread: the host loads between frames
        zqmap::TileStore store(zqmap::TileSource::Open(argv[1]), settings);
        zqmap::MapScene scene(store, style);
        CZQMapObject map(kWidth, kHeight), reference(kWidth, kHeight);
        scene.Install(map);
        scene.Install(reference);
        CZQMapCamera camera(map), full(reference);
        const zqmap::SourceInfo& info = store.Info();
        const CZQPointDouble centre = info.hasCenter ? info.center
                                                     : CZQPointDouble((info.bounds.minX + info.bounds.maxX) / 2,
                                                                      (info.bounds.minY + info.bounds.maxY) / 2);
        const double scale = zqmap::WebMercator::ScaleForZoom(info.centerZoom >= 0 ? info.centerZoom : 15);
        for (CZQMapCamera* c : {&camera, &full}) {
            c->Scale(scale, zqmap::WebMercator::LatitudeScale(scale, centre.y));
            c->Center(centre);
        }
        // The first frame complete: what it shows loaded before it is drawn.
        map.Update(0, 0);
        store.Request(map.MapView(), false);
        store.WaitIdle();
        std::fstream fb(argv[4], std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
        std::vector<bool> band(static_cast<size_t>(kWidth) * kHeight, false);
        int sinceFull = 0, sinceFullX = 0, sinceFullY = 0, failed = 0, unchecked = 0;
        bool late = false;
        std::vector<uint16_t> frame;
        Touch last;
        for (size_t k = 0; k < drag.size(); ++k) {
            const Touch& t = drag[k];
            const int dx = t.what == "move" ? t.x - last.x : 0, dy = t.what == "move" ? t.y - last.y : 0;
            if (t.what == "move") {
                camera.Drag(CZQPointDouble(last.x, last.y), CZQPointDouble(t.x, t.y));
                full.Drag(CZQPointDouble(last.x, last.y), CZQPointDouble(t.x, t.y));
            }
            const bool scrolled = (dx != 0 || dy != 0) && !late && t.what == "move";
            if (!scrolled) camera.Settle();  // a touch, its end, or a tile came late: a full frame
            last = t;
            store.Pump(std::chrono::milliseconds(8));  // what the last frame queued, in the time left over
            camera.Draw(scene.Background(map));
            late = store.NeedsFullFrame();
            frame = Rgb565(map);
            fb.seekp(0);
            fb.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size() * 2));

            // The same view drawn in full, with the labels of the screen the
            // scrolled frame took its labels from.
            if (scrolled) {
                Scrolled(band, dx, dy);
                ++sinceFull, sinceFullX += dx, sinceFullY += dy;
            } else {
                band.assign(band.size(), false);
                sinceFull = sinceFullX = sinceFullY = 0;
            }
            ZQ_Common::CZQRect labels(0, 0, kWidth - 1, kHeight - 1);
            labels.Move(sinceFullX, sinceFullY);
            if (sinceFull > 0) scene.FitLabelsIn(labels);
            full.Settle();
            full.Draw(scene.Background(reference));
            scene.FitLabelsIn(ZQ_Common::CZQRect(0, 0, -1, -1));
            // A tile that arrived over ground already on screen leaves this
            // frame without it; the next frame is drawn in full.
            if (late) {
                ++unchecked;
                continue;
            }
            const std::vector<uint16_t> expected = Rgb565(reference);
            size_t differ = 0;
            for (size_t i = 0; i < frame.size(); ++i)
                if (!band[i] && ChannelDifference(frame[i], expected[i]) > kTolerance) ++differ;
            if (differ > 0) {
                ++failed;
                std::cerr << "device_host: frame " << k << ": " << differ << " pixels differ from a full redraw\n";
            }
        }
        fb.flush();
        if (!fb) throw std::runtime_error(std::string(argv[4]) + ": cannot write the frames");
        std::printf(
            "device_host: %zu frames of %dx%d written to %s, %d differ from a full redraw (%d before a late tile)\n",
            drag.size(), kWidth, kHeight, argv[4], failed, unchecked);
        scene.Remove(map);
        scene.Remove(reference);
        return failed == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "device_host: " << e.what() << "\n";
        return 1;
    }
}
