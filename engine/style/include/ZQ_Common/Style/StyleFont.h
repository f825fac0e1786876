// text-font names as the drawing library's fonts.
#pragma once

#include <string>
#include <vector>

#include "ZQMap.h"
#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

/// Styles name fonts as "Family Weight" ("Open Sans Semibold", "Noto Sans
/// Bold"), a list of them to try in order. The drawing library asks
/// fontconfig for a family by name and falls back by itself (a missing
/// family, or a script the font lacks, gets whatever installed font has the
/// glyphs), so the first name is taken: its family without the weight and
/// style words, bold when the weight is semibold or heavier. An empty list
/// gives `fallback`.
class ZQ_STYLE_API StyleFont {
public:
    static ZQ_Common::CZQFont FromNames(const std::vector<std::string>& names, const std::string& fallback);
};

}  // namespace zqstyle
