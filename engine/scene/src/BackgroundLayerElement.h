// A background layer: the colour every frame is cleared to.
#pragma once

#include "StyleLayerElement.h"

namespace zqmap {

/// The map object clears each frame to the colour the host passes to Draw;
/// the scene takes it from the style's background layer
/// (MapScene::Background), so this element draws nothing itself. Painting
/// the whole surface here instead would defeat the partial redraw.
class BackgroundLayerElement : public StyleLayerElement {
public:
    void Render(ZQ_Common::CZQMapRender*, ZQ_Common::CZQRect*) override {}
};

}  // namespace zqmap
