// Wide strings as the UTF-8 that pango takes.
#pragma once

#include <string>

namespace ZQ_Common {
namespace Draw2DInternal {

/// Conversion of the library's wide text (one code point per wchar_t) to
/// UTF-8. Values that are not Unicode scalar values (surrogates, beyond
/// U+10FFFF, negative) become U+FFFD so pango never sees invalid UTF-8.
class WideText {
public:
    /// Appends the UTF-8 of text[0 … length) to out (cleared first).
    /// newlinesToSpaces turns line breaks into spaces, for single-line use.
    static void ToUtf8(const wchar_t* text, size_t length, std::string& out, bool newlinesToSpaces = false);
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
