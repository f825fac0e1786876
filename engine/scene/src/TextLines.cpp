#include "TextLines.h"

#include <cmath>
#include <limits>

namespace zqmap {

namespace {

/// CJK ideographs, kana, Hangul and full-width forms: a line may break
/// between any two of them.
bool Ideograph(wchar_t c) {
    const unsigned long u = static_cast<unsigned long>(c);
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF) || (u >= 0x20000 && u <= 0x2FFFF);
}

/// A word, or one ideograph, and whether a blank stands before it.
struct Piece {
    std::wstring text;
    bool blank;
    double width;
};

void BreakParagraph(const std::wstring& text, double maxWidth, const TextLines::Measure& advance,
                    std::vector<std::wstring>& out) {
    std::vector<Piece> pieces;
    bool blank = false;
    for (wchar_t c : text) {
        if (c == L' ') {
            blank = true;
            continue;
        }
        if (pieces.empty() || blank || Ideograph(c) || Ideograph(pieces.back().text.back()))
            pieces.push_back({std::wstring(1, c), blank && !pieces.empty(), 0});
        else
            pieces.back().text += c;
        blank = false;
    }
    if (pieces.size() < 2 || !(maxWidth > 0) || advance(text) <= maxWidth) {
        out.push_back(text);
        return;
    }
    const double space = advance(L" ");
    double total = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        pieces[k].width = advance(pieces[k].text);
        total += pieces[k].width + (k > 0 && pieces[k].blank ? space : 0);
    }
    const double count = std::ceil(total / maxWidth), target = total / count;
    const size_t n = pieces.size();
    // best[j]: the least badness of lines ending before piece j.
    std::vector<double> best(n + 1, std::numeric_limits<double>::infinity());
    std::vector<size_t> from(n + 1, 0);
    best[0] = 0;
    for (size_t j = 1; j <= n; ++j) {
        double width = 0;
        for (size_t i = j; i-- > 0;) {
            width += pieces[i].width + (i + 1 < j && pieces[i + 1].blank ? space : 0);
            const double d = (width - target) * (width - target);
            const double bad = j == n ? (width < target ? d / 2 : d * 2) : d;
            if (best[i] + bad < best[j]) {
                best[j] = best[i] + bad;
                from[j] = i;
            }
        }
    }
    std::vector<size_t> starts;
    for (size_t j = n; j > 0; j = from[j]) starts.push_back(from[j]);
    for (size_t s = starts.size(); s-- > 0;) {
        const size_t i = starts[s], end = s > 0 ? starts[s - 1] : n;
        std::wstring line;
        for (size_t k = i; k < end; ++k) line += (k > i && pieces[k].blank ? L" " : L"") + pieces[k].text;
        out.push_back(line);
    }
}

}  // namespace

std::vector<std::wstring> TextLines::Break(const std::wstring& text, double maxWidth, const Measure& advance) {
    std::vector<std::wstring> out;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find(L'\n', at);
        BreakParagraph(text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at), maxWidth, advance,
                       out);
        if (end == std::wstring::npos) break;
        at = end + 1;
    }
    return out;
}

}  // namespace zqmap
