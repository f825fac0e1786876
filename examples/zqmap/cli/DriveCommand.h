// zqmap drive: a perspective drive along a real road.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "BlankMapWarning.h"
#include "CommandSupport.h"

namespace zqmap {

/// The options of `drive`.
const std::vector<Option>& DriveOptions();
/// Drives `frames` frames along a major road, writing frames and a contact sheet.
int Drive(StyleSources& sources, const zqstyle::StyleDocument& style, const std::string& lang, double zoom, double tilt,
          int w, int h, int frames, const std::string& dir, std::ostream& out, std::ostream& err,
          BlankMapWarning& blank, const std::vector<ZQ_Common::CZQPointDouble>& given = {});
/// `zqmap drive`: returns the exit status.
int DriveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zqmap
