#include "ContactSheet.h"

#include <algorithm>
#include <cstdint>

namespace zqmap {

ContactSheet::ContactSheet(int frameWidth, int frameHeight, size_t count, int columns, int factor)
    : m_thumbWidth(std::max(1, frameWidth / std::max(1, factor))),
      m_thumbHeight(std::max(1, frameHeight / std::max(1, factor))),
      m_columns(std::max(1, columns)),
      m_factor(std::max(1, factor)),
      m_count(count) {
    // Rounds up: 10 frames in 4 columns give (10 + 3) / 4 = 3 rows.
    const int rows = static_cast<int>((count + static_cast<size_t>(m_columns) - 1) / static_cast<size_t>(m_columns));
    const int cols = static_cast<int>(std::min<size_t>(count, static_cast<size_t>(m_columns)));
    // Each cell brings one gap and a last one closes the edge: 4 thumbnails of 80 pixels need 4 ×
    // 84 + 4 = 340.
    m_sheet.Initialize(std::max(1, cols) * (m_thumbWidth + kGap) + kGap,
                       std::max(1, rows) * (m_thumbHeight + kGap) + kGap, 0x404040);
}

void ContactSheet::Add(const ZQ_Common::CGraphics& frame) {
    if (m_added >= m_count || frame.Width() < m_thumbWidth * m_factor || frame.Height() < m_thumbHeight * m_factor)
        return;
    const int col = static_cast<int>(m_added % static_cast<size_t>(m_columns));
    const int row = static_cast<int>(m_added / static_cast<size_t>(m_columns));
    ++m_added;
    const int x0 = kGap + col * (m_thumbWidth + kGap), y0 = kGap + row * (m_thumbHeight + kGap);
    const unsigned char* src = frame.Data();
    unsigned char* dst = m_sheet.Data();
    if (!src || !dst) return;
    const int n = m_factor * m_factor;
    for (int y = 0; y < m_thumbHeight; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y0 + y) * m_sheet.Stride()) + x0;
        for (int x = 0; x < m_thumbWidth; ++x) {
            // Premultiplied channels average correctly as they are.
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < m_factor; ++dy) {
                const uint32_t* in =
                    reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y * m_factor + dy) * frame.Stride()) +
                    x * m_factor;
                for (int dx = 0; dx < m_factor; ++dx)
                    for (int c = 0; c < 4; ++c) sum[c] += (in[dx] >> (8 * c)) & 0xFFu;
            }
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c)
                p |= ((sum[c] + static_cast<uint32_t>(n) / 2) / static_cast<uint32_t>(n)) << (8 * c);
            out[x] = p;
        }
    }
    m_sheet.MarkDirty();
}

}  // namespace zqmap
