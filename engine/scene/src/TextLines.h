// Breaking a point label's text into lines of similar length.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zqmap {

/// The lines a point label is written in. A '\n' always breaks (an empty
/// line stays); a paragraph wider than `maxWidth` is broken into as few
/// lines as that width allows, ceil(width / maxWidth), at blanks and
/// between ideographs, choosing the breaks whose lines come closest to the
/// paragraph's width over that count (the least sum of squared
/// differences; a short last line counts half, a long one twice), so a
/// name reads as a balanced block rather than a full line and a stub. A
/// word longer than `maxWidth` stays whole. `advance` measures a piece of
/// text; line widths are the sums of their words and blanks.
class TextLines {
public:
    using Measure = std::function<double(const std::wstring&)>;
    static std::vector<std::wstring> Break(const std::wstring& text, double maxWidth, const Measure& advance);
};

}  // namespace zqmap
