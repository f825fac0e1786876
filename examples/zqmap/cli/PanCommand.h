// zqmap pan: a scroll sequence through the partial redraw.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "BlankMapWarning.h"
#include "CommandSupport.h"

namespace zqmap {

struct PanResult {
    size_t frames = 0;
    double fullMs = 0;
    double scrollMs = 0;
    size_t failed = 0;
    int largestOutside = 0;
    int largestInside = 0;
    double sequenceShare = 0;  // share of pixels of the written frames that differ visibly
    double p95Ms = 0;          // 95th percentile of the scrolled steps' times
    size_t lateFrames = 0;     // steps drawn in full because a tile arrived late
};

/// The options of `pan`.
const std::vector<Option>& PanOptions();
/// A scroll sequence through the library's partial redraw, optionally checked step by step.
PanResult Pan(StyleSources& sources, const zqstyle::StyleDocument& style, const std::string& lang,
              const ViewSettings& v, int w, int h, int frames, int dx, int dy, const std::string& dir, bool check,
              std::ostream& out, std::ostream& err, BlankMapWarning& blank,
              const std::vector<ZQ_Common::CZQPointDouble>& route = {});
/// `zqmap pan`: returns the exit status.
int PanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zqmap
