// Many frames shrunk onto one picture.
#pragma once

#include <cstddef>

#include "ZQMap.h"

namespace zqmap {

/// A grid of thumbnails, each a frame shrunk by a whole factor with a box
/// filter, filled row by row as frames are added.
class ContactSheet {
public:
    /// Room for `count` frames of frameWidth × frameHeight, `columns` across,
    /// each shrunk by `factor`.
    ContactSheet(int frameWidth, int frameHeight, size_t count, int columns, int factor);
    void Add(const ZQ_Common::CGraphics& frame);
    ZQ_Common::CGraphics& Picture() { return m_sheet; }

private:
    ZQ_Common::CGraphics m_sheet;
    int m_thumbWidth;
    int m_thumbHeight;
    int m_columns;
    int m_factor;
    size_t m_count;
    size_t m_added = 0;
    static constexpr int kGap = 4;
};

}  // namespace zqmap
