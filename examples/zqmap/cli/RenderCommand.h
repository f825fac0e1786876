// zqmap render: one frame to a PNG file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "BlankMapWarning.h"
#include "CommandSupport.h"

namespace zqmap {

/// The options of `render`.
const std::vector<Option>& RenderOptions();
/// Loads the view's tiles, draws one full frame of it and writes it, with attribution, as PNG.
/// A non-empty `route` is drawn above the roads; `blank` warns of a blank picture.
/// `subPixel` turns the scene's sub-pixel placement on (MapScene::SubPixel).
void RenderFrame(StyleSources& sources, const zqstyle::StyleDocument& style, const std::string& lang,
                 const ViewSettings& v, int w, int h, const std::string& path, std::ostream& err,
                 BlankMapWarning& blank, const std::vector<ZQ_Common::CZQPointDouble>& route = {},
                 bool subPixel = false);
/// `zqmap render`: returns the exit status.
int Render(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zqmap
