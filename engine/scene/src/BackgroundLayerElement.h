// A background layer: the colour or pattern under everything above it.
#pragma once

#include "StyleLayerElement.h"

namespace zqmap {

/// The map object clears each frame to the colour the host passes to Draw;
/// the scene takes it from the style's background layer
/// (MapScene::Background), so a plain background at the bottom of the style
/// draws nothing itself: painting the whole surface here would only repeat
/// the clear. It paints the surface (top-down) when the clear cannot stand
/// for it: with `background-pattern`, the sprite's icon repeated across the
/// frame as fill patterns are (in place of the colour; an image the sprite
/// lacks leaves the layer unpainted, with one warning), and when a layer
/// below it draws, in `background-color` at `background-opacity`.
class BackgroundLayerElement : public StyleLayerElement {
public:
    void Bind(MapScene& scene, const zqstyle::StyleLayer& layer) override;
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

private:
    /// True when a layer of the style below this one draws something.
    bool m_above = false;
    bool m_warned = false;
};

}  // namespace zqmap
