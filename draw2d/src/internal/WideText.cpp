/*
 * Encodes each wide character as one to four UTF-8 bytes, after replacing values pango should not
 * receive.
 */
#include "WideText.h"

#include <cstdint>

namespace ZQ_Common {
namespace Draw2DInternal {

void WideText::ToUtf8(const wchar_t* text, size_t length, std::string& out, bool newlinesToSpaces) {
    out.clear();
    if (!text) return;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        int64_t c = static_cast<int64_t>(text[i]);
        // Zero is replaced too, so the output has no embedded terminator. The signed 64-bit copy
        // lets negative values be caught by comparison.
        if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0) c = 0xFFFD;
        // Each break character is replaced separately, so a carriage return and line feed pair
        // gives two spaces.
        if (newlinesToSpaces && (c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029)) c = ' ';
        const uint32_t u = static_cast<uint32_t>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            // U+5317 takes this branch and becomes E5 8C 97.
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18));
            out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
