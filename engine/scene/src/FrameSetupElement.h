// The first element of every frame: prepares what the others share.
#pragma once

#include "MapLayerElement.h"

namespace zqmap {

/// Draws nothing. Stacked first, it lets the scene work out the frame's
/// view window and label placement once, before any feature draws.
class FrameSetupElement : public MapLayerElement {
public:
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;
};

}  // namespace zqmap
