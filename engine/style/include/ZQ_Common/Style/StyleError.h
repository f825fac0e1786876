// A style document that cannot be read at all.
#pragma once

#include <stdexcept>
#include <string>

#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

/// Thrown when a style cannot be used: a missing file, malformed JSON
/// ("file:line:column: …" with the parser's message), a root that is no
/// object, or a version other than 8. Everything less is a warning.
class ZQ_STYLE_API StyleError : public std::runtime_error {
public:
    explicit StyleError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zqstyle
