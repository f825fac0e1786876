// Text out of the HTML that archives put in their attribution.
#pragma once

#include <string>

namespace zqmap {

class HtmlText {
public:
    /// The text with anything between < and > left out: attributions are
    /// often HTML links.
    static std::string WithoutTags(const std::string& html);
};

}  // namespace zqmap
