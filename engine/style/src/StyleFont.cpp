#include "ZQ_Common/Style/StyleFont.h"

#include <sstream>

namespace zqstyle {

ZQ_Common::CZQFont StyleFont::FromNames(const std::vector<std::string>& names, const std::string& fallback) {
    ZQ_Common::CZQFont font(fallback, 16, 0);
    if (names.empty() || names.front().empty()) return font;
    static const char* const bold[] = {"Bold",  "Semibold",  "SemiBold",  "Black",
                                       "Heavy", "Extrabold", "ExtraBold", "Demibold"};
    static const char* const other[] = {"Regular", "Italic",    "Oblique",    "Medium",     "Light",    "Thin",
                                        "Book",    "Condensed", "Extralight", "ExtraLight", "Semilight"};
    std::istringstream words(names.front());
    std::string word, family;
    bool isBold = false;
    while (words >> word) {
        bool style = false;
        for (const char* b : bold)
            if (word == b) style = isBold = true;
        for (const char* o : other)
            if (word == o) style = true;
        if (style) continue;
        if (!family.empty()) family += ' ';
        family += word;
    }
    font.Family(family.empty() ? fallback : family);
    font.Bold(isBold);
    return font;
}

}  // namespace zqstyle
