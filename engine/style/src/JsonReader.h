// JSON text read into nlohmann::json within the limits every file zqmap reads keeps.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace zqstyle {

/// Parses JSON text, refusing what would make the reader or the code that
/// walks the document later (dump, compile, destroy) recurse without
/// bound: arrays and objects nested deeper than kMaxDepth are refused
/// during the parse itself, before the document is built any deeper. A
/// number out of the double range is an error like a syntax error, with
/// its position, not an exception of the library's own.
class JsonReader {
public:
    /// Deeper than any style or sprite index needs: above the style
    /// compiler's own limit for expressions plus the levels of the
    /// document around them, far below what a thread's stack can hold.
    static constexpr int kMaxDepth = 256;

    /// Parses `text` into `out`. False when the text is not JSON, nests
    /// deeper than kMaxDepth or holds a number out of range; then `error`
    /// is "LINE:COLUMN: problem" and `out` holds what was read before
    /// (empty it with JsonRelease). Throws only std::bad_alloc.
    static bool Parse(const std::string& text, nlohmann::json& out, std::string& error);
};

}  // namespace zqstyle
