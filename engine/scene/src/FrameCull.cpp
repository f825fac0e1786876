#include "FrameCull.h"

namespace zqmap {

void FrameCull::AddStrip(const WorldBox& strip) {
    if (m_strips < 2) m_strip[m_strips++] = strip;
}

}  // namespace zqmap
