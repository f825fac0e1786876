// Draws one frame through the installed package and checks a pixel.
#include <cstdio>

#include <ZQ_Common/ZQMap.h>
#include "MapView.h"  // the folder-less form keeps working

namespace {
class Block : public ZQ_Common::CZQDisplayElementBase {
public:
    // Overrides the drawing hook that runs for this element during a frame; the unnamed rectangle
    // argument is not used, so the block lands in the same place whatever it holds.
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) override {
        ZQ_Common::CPixelBuffer red(4, 4, 0xFF0000);
        // The destination starts at (10,10) and ends at (13,13), so the pixel (11,11) read in main
        // lies inside the block and (30,30) lies well outside it.
        ZQ_Common::CZQRect dest(10, 10, 13, 13);
        render->DrawImage(&dest, &red, nullptr);
    }
};
}  // namespace

int main() {
    ZQ_Common::CZQMapObject map(64, 48);
    Block block;
    map.AddMapDisplayElement(&block);
    ZQ_Common::CZQMapCamera camera(map);
    const bool drawn = camera.Draw(0x0000FF);
    ZQ_Common::CGraphics* frame = map.GetGraphics();
    const unsigned long inside = frame->GetPixel(11, 11), outside = frame->GetPixel(30, 30);
    std::printf("inside %06lx outside %06lx\n", inside, outside);
    // The exit code is 0 only if the draw succeeded, the block is red and the background kept the
    // blue handed to Draw.
    return drawn && inside == 0xFF0000 && outside == 0x0000FF ? 0 : 1;
}
