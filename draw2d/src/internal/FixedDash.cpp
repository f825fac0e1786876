#include "FixedDash.h"

#include <algorithm>

#include "FixedStroke.h"
#include "IntegerSqrt.h"

namespace ZQ_Common {
namespace Draw2DInternal {

namespace {

// 128-bit unsigned arithmetic in two words, for the lengths of segments
// from far off the surface: the same on every target, where __int128 is not.
struct Wide {
    uint64_t hi, lo;
    bool operator>=(const Wide& o) const { return hi != o.hi ? hi > o.hi : lo >= o.lo; }
    Wide operator+(const Wide& o) const { return {hi + o.hi + (lo + o.lo < lo ? 1 : 0), lo + o.lo}; }
    Wide operator-(const Wide& o) const { return {hi - o.hi - (lo < o.lo ? 1 : 0), lo - o.lo}; }
    Wide Shr(int n) const {
        return n >= 64 ? Wide{0, hi >> (n - 64)} : Wide{hi >> n, (lo >> n) | (n ? hi << (64 - n) : 0)};
    }
    bool Zero() const { return hi == 0 && lo == 0; }
};

// v² for v < 2^63.
Wide Square(uint64_t v) {
    const uint64_t a = v >> 32, b = v & 0xFFFFFFFFu;
    const uint64_t mid = 2 * a * b;  // a < 2^31, so 2ab < 2^64
    return Wide{a * a, b * b} + Wide{mid >> 32, mid << 32};
}

uint64_t SquareRoot(Wide v) {
    Wide root{0, 0}, bit{uint64_t{1} << 62, 0};
    while (!(v >= bit) && !bit.Zero()) bit = bit.Shr(2);
    while (!bit.Zero()) {
        const Wide trial = root + bit;
        if (v >= trial) {
            v = v - trial;
            root = root.Shr(1) + bit;
        } else {
            root = root.Shr(1);
        }
        bit = bit.Shr(2);
    }
    return root.lo;
}

}  // namespace

void FixedDash::Assign(const int* dashes, int count) {
    m_lengths.clear();
    m_total = 0;
    m_index = 0;
    m_left = 0;
    if (!dashes || count <= 0) return;
    const int repeats = count % 2 ? 2 : 1;
    for (int r = 0; r < repeats; ++r)
        for (int i = 0; i < count; ++i) {
            const int64_t px = std::min<int64_t>(std::max(dashes[i], 0), int64_t{1} << 20);
            m_lengths.push_back(px * 64);
            m_total += px * 64;
        }
    if (m_total <= 0) {
        m_lengths.clear();
        m_total = 0;
        return;
    }
    m_left = m_lengths[0];
}

void FixedDash::Next() {
    m_index = (m_index + 1) % m_lengths.size();
    m_left = m_lengths[m_index];
}

void FixedDash::Skip(int64_t len) {
    if (Solid() || len <= 0) return;
    if (len < m_left) {
        m_left -= len;
        return;
    }
    len -= m_left;
    Next();
    // From the start of a length the pattern repeats every m_total units.
    len %= m_total;
    while (len >= m_left) {
        len -= m_left;
        Next();
    }
    m_left -= len;
}

void FixedDash::Walk(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t len, int64_t from, int64_t to, bool joined,
                     FixedStroke& stroke) {
    if (Solid() || len <= 0 || from > to) return;
    const int64_t dx = bx - ax, dy = by - ay;
    const auto add = [&](int64_t at) {
        stroke.Add(static_cast<int32_t>(ax + dx * at / len), static_cast<int32_t>(ay + dy * at / len));
    };
    if (!joined) {
        stroke.Break();
        if (On()) add(from);
    }
    int64_t at = from;
    // Every length that ends before `to`: a drawn one ends its path there, a
    // gap's end starts the next.
    while (m_left < to - at) {
        at += m_left;
        add(at);
        if (On()) stroke.Break();
        Next();
    }
    m_left -= to - at;
    if (On()) add(to);
}

int64_t FixedDash::Length(int64_t dx, int64_t dy) {
    const uint64_t x = static_cast<uint64_t>(dx < 0 ? -dx : dx), y = static_cast<uint64_t>(dy < 0 ? -dy : dy);
    // Squares below 2^62 each fit a word with their sum.
    if ((x | y) < (uint64_t{1} << 31)) return static_cast<int64_t>(IntegerSqrt(x * x + y * y));
    return static_cast<int64_t>(SquareRoot(Square(x) + Square(y)));
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
