#include "ZQCommonFun.h"

#include <cstdint>
#include <cstring>

namespace ZQ_Common {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

std::wstring Decode(const unsigned char* s, size_t n, unsigned int codePage) {
    std::wstring out;
    out.reserve(n);
    if (codePage != 0) {
        for (size_t i = 0; i < n; ++i) out.push_back(static_cast<wchar_t>(s[i]));
        return out;
    }
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        uint32_t min;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
            min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
            min = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        int got = 1;
        while (got < len && i + got < n && (s[i + got] & 0xC0) == 0x80) {
            cp = (cp << 6) | (s[i + got] & 0x3F);
            ++got;
        }
        if (got < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Skip the lead byte and the continuation bytes already examined:
            // none of them can start a sequence.
            out.push_back(kReplacement);
            i += got;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += len;
    }
    return out;
}

}  // namespace

std::wstring CZQCommonFun::StrToWstr(const std::string& text, unsigned int codePage) {
    return Decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), codePage);
}

std::wstring CZQCommonFun::MByteToWChar(char* text, unsigned int codePage) {
    if (text == nullptr) return std::wstring();
    return Decode(reinterpret_cast<const unsigned char*>(text), std::strlen(text), codePage);
}

}  // namespace ZQ_Common
