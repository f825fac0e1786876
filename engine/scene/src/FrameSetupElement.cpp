#include "FrameSetupElement.h"

#include "ZQ_Common/Scene/MapScene.h"

namespace zqmap {

void FrameSetupElement::Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) {
    if (m_scene) m_scene->BeginFrame(render);
}

}  // namespace zqmap
