// zqmap render: one frame to a PNG file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "CommandSupport.h"

namespace zqmap {

/// The options of `render`.
const std::vector<Option>& RenderOptions();
/// Draws one full frame of the view and writes it, with attribution, as PNG.
/// A non-empty `route` is drawn above the roads.
void RenderFrame(const TileSet& tiles, const std::string& lang, const ViewSettings& v, int w, int h,
                 const std::string& path, const std::vector<ZQ_Common::CZQPointDouble>& route = {});
/// `zqmap render`: returns the exit status.
int Render(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zqmap
