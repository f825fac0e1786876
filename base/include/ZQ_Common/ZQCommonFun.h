// String conversions of the base library.
#pragma once

#include <string>

#include "ZQBaseExport.h"

namespace ZQ_Common {

/// Conversions from narrow (8-bit) text to wide text. Wide strings are
/// std::wstring: 32-bit characters on this platform, one code point each.
class ZQ_BASE_API CZQCommonFun {
public:
    /// Code page 0 (the only one the map library passes) is UTF-8. Any other
    /// value is taken as Latin-1: each byte becomes the code point of its value.
    /// A malformed UTF-8 sequence (bad lead byte, missing continuation, overlong
    /// form, surrogate, value above U+10FFFF) becomes one U+FFFD and decoding
    /// resumes at the next byte that can start a sequence. Never reads past the
    /// string's end.
    static std::wstring StrToWstr(const std::string& text, unsigned int codePage);
    /// As StrToWstr, for a zero-terminated text; stops at the terminator even
    /// inside a multi-byte sequence. A null pointer gives an empty string.
    static std::wstring MByteToWChar(char* text, unsigned int codePage);
};

}  // namespace ZQ_Common
