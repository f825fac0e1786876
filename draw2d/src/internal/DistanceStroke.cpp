#include "DistanceStroke.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cstring>

#include "IntegerSqrt.h"
#include "SegmentClip.h"
#include "ZQTrunc.h"

namespace ZQ_Common {
namespace Draw2DInternal {

namespace {

// Distances are kept in 2^-30 pixels ("fine"): a 26.6 length times a unit
// vector in 2^-24. Half a pixel, and a pixel in 2^-12 (the ramp's unit).
const int64_t kHalf = int64_t(1) << 29;
const int64_t kUnit = int64_t(1) << 24;
// A polyline's own butt and square ends fade out over half a pixel beyond
// the cut (kFadeK: 255 × 2^24 over half a pixel in 2^-12). Inside the cut
// they are hard, so ends that meet leave no seam (the other line's pixels
// there are full); an end a fraction of a pixel from where the reference
// puts it shows as antialiasing, not as a pixel gained or lost.
const int64_t kFade = kHalf;
const uint32_t kFadeK = static_cast<uint32_t>((int64_t(255) << 24) / 2048);
// The widest line, in 26.6 (2^14 pixels, more than a surface's width
// limit): the cut segments then stay within 2^23 units, their squared
// lengths in 2^16 steps within 64 bits.
const int64_t kMaxWidth = int64_t(1) << 20;
// Beyond this many 26.6 units (2^20 pixels) from the clip a segment is
// first cut in doubles (only segments from that far off pay); nearer, the
// integer cut's products stay within 2^56.
const int64_t kNear = int64_t(1) << 26;
// Joins this close to straight (cosine above 0.99) are drawn as miters:
// a round or bevel join differs from it by under a 400th of the width.
const int64_t kNearlyStraight = (int64_t(1) << 48) - (int64_t(1) << 48) / 100;

// v × 2^s: a left shift of a negative value is undefined, the product is not
// (and compiles to the same shift).
constexpr int64_t Shl(int64_t v, int s) { return v * (int64_t(1) << s); }

// Rows shorter than this are tested pixel by pixel: finding their full run
// would cost more than it saves.
const int32_t kRunMin = 4;
// A disc's row finds its runs by two square roots: worth it on long rows.
const int32_t kDiscRunMin = 24;

// Narrows [lo, hi] to the k at which g0 + k gs >= 0 (a linear term of a row,
// fine units; the result is exact, empty when lo > hi).
inline void Narrow(int64_t g0, int64_t gs, int32_t& lo, int32_t& hi) {
    if (lo > hi) return;
    const int64_t glo = g0 + lo * gs, ghi = g0 + hi * gs;
    if (glo >= 0 && ghi >= 0) return;
    if (glo < 0 && ghi < 0) {
        hi = lo - 1;
        return;
    }
    // One end in, the other out: gs is not 0, the crossing lies between,
    // and the term's distance from it (a > 0) takes ceil(a / |gs|) steps.
    const uint64_t a = static_cast<uint64_t>(gs > 0 ? -glo : -ghi), b = static_cast<uint64_t>(gs > 0 ? gs : -gs);
    // 32-bit division where both fit: a 64-bit one costs several times more
    // where there is no divider.
    const uint64_t q =
        (a | b) <= UINT32_MAX ? (static_cast<uint32_t>(a) - 1) / static_cast<uint32_t>(b) + 1 : (a - 1) / b + 1;
    if (gs > 0)
        lo += static_cast<int32_t>(q);
    else
        hi -= static_cast<int32_t>(q);
}

inline int64_t FloorDiv64(int64_t v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }

}  // namespace

// The coverage of a pixel whose centre lies e inside the line's outer edge
// (its half width plus half a pixel; fine units).
inline uint32_t DistanceStroke::Cover(int64_t e) const {
    if (m_ramp.crisp) return e >= kHalf ? 255u : 0u;
    if (e <= 0) return 0;
    if (e >= m_ramp.rho) return m_ramp.cap;
    return std::min<uint32_t>(m_ramp.cap, static_cast<uint32_t>(e >> 18) * m_ramp.k >> 24);
}

template <bool Inner>
inline void DistanceStroke::Put(int32_t px, int32_t py, uint32_t c) {
    uint8_t& m = m_mask[static_cast<size_t>(py - m_top) * static_cast<size_t>(m_width) + (px - m_left)];
    if (Inner) {
        const uint32_t v = 255 - c;
        if (v < m) m = static_cast<uint8_t>(v);
    } else if (c > m) {
        m = static_cast<uint8_t>(c);
    }
}

void DistanceStroke::Extend(int32_t py, int32_t lo, int32_t hi) {
    const size_t r = static_cast<size_t>(py - m_top);
    m_lo[r] = std::min(m_lo[r], lo);
    m_hi[r] = std::max(m_hi[r], hi);
    m_rowLo = std::min(m_rowLo, py);
    m_rowHi = std::max(m_rowHi, py);
}

template <class Row>
void DistanceStroke::Rows(const int64_t* x, const int64_t* y, int n, Row row) {
    int64_t ymin = y[0], ymax = y[0];
    int64_t slope[6], slack[6];
    for (int k = 0; k < n; ++k) {
        ymin = std::min(ymin, y[k]);
        ymax = std::max(ymax, y[k]);
        const int q = k + 1 < n ? k + 1 : 0;
        const int64_t dy = y[q] - y[k];
        slope[k] = dy != 0 ? ((x[q] - x[k]) * 65536) / dy : 0;
        // The corners' rounding (a unit or two) and the slope's truncation.
        slack[k] = 2 + ((dy < 0 ? -dy : dy) >> 15);
    }
    const int64_t j0 = std::max<int64_t>(m_top, -FloorDiv64(-(ymin - 2 - 32)));
    const int64_t j1 = std::min<int64_t>(m_bottom, FloorDiv64(ymax + 2 - 32));
    for (int64_t j = j0; j <= j1; ++j) {
        const int64_t yc = 64 * j + 32;
        int64_t xmin = INT64_MAX, xmax = INT64_MIN;
        for (int k = 0; k < n; ++k) {
            const int q = k + 1 < n ? k + 1 : 0;
            const int64_t lo = std::min(y[k], y[q]), hi = std::max(y[k], y[q]);
            if (yc < lo - 2 || yc > hi + 2) continue;
            int64_t xa, xb;
            if (y[q] == y[k]) {
                xa = x[k];
                xb = x[q];
            } else {
                const int64_t yy = std::min(std::max(yc, lo), hi);
                xa = xb = x[k] + (((yy - y[k]) * slope[k]) >> 16);
            }
            xmin = std::min(xmin, std::min(xa, xb) - slack[k]);
            xmax = std::max(xmax, std::max(xa, xb) + slack[k]);
        }
        if (xmin > xmax) continue;
        // The pixels whose centres lie in [xmin, xmax]; their own tests are
        // exact.
        const int64_t i0 = std::max<int64_t>(m_left, -FloorDiv64(-(xmin - 32)));
        const int64_t i1 = std::min<int64_t>(m_right, FloorDiv64(xmax - 32));
        if (i0 <= i1) row(static_cast<int32_t>(j), static_cast<int32_t>(i0), static_cast<int32_t>(i1));
    }
}

template <bool Inner>
void DistanceStroke::Body(const Vertex& a, const Vertex& b, const Direction& d, const End& start, const End& end) {
    const int64_t ux = d.ux, uy = d.uy;
    // The half width runs linearly along the segment: its slope in 2^-24,
    // limited to 1 (a steeper taper is the joins' and caps' to show).
    int64_t kq = 0;
    const int64_t length = d.length > 0 ? d.length : 1;
    if (a.r != b.r) kq = std::max(-kUnit, std::min(kUnit, ((b.r - a.r) * kUnit) / length));
    // The segment's own length along it (fine), and where its ends lie.
    const int64_t lf = (b.x - a.x) * ux + (b.y - a.y) * uy;
    const int64_t from = -start.ext, to = lf + end.ext;
    // The polygon that holds every pixel centre with coverage, in 26.6.
    const int64_t ro = std::max(a.r, b.r) + 33;
    const int64_t fu = ((from - start.fade) >> 24) - 1 - start.reach, tu = ((to + end.fade) >> 24) + 1 + end.reach;
    int64_t px[4], py[4];
    const int64_t al[4] = {fu, tu, tu, fu}, ac[4] = {-ro, -ro, ro, ro};
    for (int k = 0; k < 4; ++k) {
        px[k] = a.x + ((al[k] * ux - ac[k] * uy) >> 24);
        py[k] = a.y + ((al[k] * uy + ac[k] * ux) >> 24);
    }
    const int64_t stepA = 64 * ux, stepC = -64 * uy, stepR = kq ? (stepA * kq) >> 24 : 0;
    const int64_t stepS = 64 * start.mx, stepE = 64 * end.mx;
    const int64_t ra = Shl(a.r, 24);
    Rows(px, py, 4, [&](int32_t y, int32_t x0, int32_t x1) {
        const int64_t rx = 64 * static_cast<int64_t>(x0) + 32 - a.x, ry = 64 * static_cast<int64_t>(y) + 32 - a.y;
        const int64_t sx = rx, sy = ry, ex = rx - (b.x - a.x), ey = ry - (b.y - a.y);
        const int64_t along0 = rx * ux + ry * uy, across0 = ry * ux - rx * uy;
        const int64_t r0 = ra + kHalf + (kq ? ((along0 >> 8) * kq) >> 16 : 0);
        const int64_t ds0 = sx * start.mx + sy * start.my, de0 = ex * end.mx + ey * end.my;
        // Everything the loop reads in locals: a store through the byte mask
        // may alias any member, which would otherwise be read again per pixel.
        uint8_t* const mask = &m_mask[static_cast<size_t>(y - m_top) * static_cast<size_t>(m_width)] - m_left;
        const Ramp ramp = m_ramp;
        const bool startAcross = start.kind == End::Across, startSplit = start.kind == End::Split;
        const bool endAcross = end.kind == End::Across, endSplit = end.kind == End::Split;
        const bool startInner = start.inner > 0, endInner = end.inner > 0;
        const int64_t startFade = start.fade, endFade = end.fade;
        int32_t first = INT32_MAX, last = INT32_MIN;
        // The pixels xa..xb one by one, each with its own tests.
        const auto each = [&](int32_t xa, int32_t xb) {
            const int64_t k = xa - x0;
            int64_t along = along0 + k * stepA, across = across0 + k * stepC, r = r0 + k * stepR;
            int64_t ds = ds0 + k * stepS, de = de0 + k * stepE;
            for (int32_t x = xa; x <= xb; ++x, along += stepA, across += stepC, r += stepR, ds += stepS, de += stepE) {
                // The ends: across the segment or along the corner's bisector
                // (a pixel on a bisector belongs to the next segment's body).
                uint32_t fade = 255;
                if (startAcross || (startSplit && (across > 0) != startInner)) {
                    if (along < from) {
                        if (along < from - startFade) continue;
                        fade = static_cast<uint32_t>((along - from + startFade) >> 18) * kFadeK >> 24;
                    }
                } else if (ds < 0) {
                    continue;
                }
                if (endAcross || (endSplit && (across > 0) != endInner)) {
                    if (along >= to) {
                        if (along >= to + endFade) continue;
                        fade = std::min(fade, static_cast<uint32_t>((to + endFade - along) >> 18) * kFadeK >> 24);
                    }
                } else if (de >= 0) {
                    continue;
                }
                const int64_t e = r - (across < 0 ? -across : across);
                uint32_t c;
                if (ramp.crisp)
                    c = e >= kHalf ? 255u : 0u;
                else if (e <= 0)
                    continue;
                else if (e >= ramp.rho)
                    c = ramp.cap;
                else
                    c = std::min<uint32_t>(ramp.cap, static_cast<uint32_t>(e >> 18) * ramp.k >> 24);
                if (fade < 255) {
                    // c × fade / 255, rounded as pixman rounds.
                    const uint32_t t = c * fade + 128;
                    c = (t + (t >> 8)) >> 8;
                }
                if (c == 0) continue;
                uint8_t& m = mask[x];
                if (Inner) {
                    if (255 - c < m) m = static_cast<uint8_t>(255 - c);
                } else if (c > m) {
                    m = static_cast<uint8_t>(c);
                }
                if (first > x) first = x;
                last = x;
            }
        };
        // Where the row passes its ends' tests (no fade), only the distance
        // from the centre line is left to test, and where the ramp's full
        // coverage is reached too the pixels all take one value: both runs
        // are found once from the row's linear terms.
        const auto sides = [&](int32_t xa, int32_t xb) {
            const int64_t k = xa - x0, sp = stepR - stepC, sq = stepR + stepC;
            // r - |across| as the smaller of r - across and r + across.
            int64_t p = r0 - across0 + k * sp, q = r0 + across0 + k * sq;
            for (int32_t x = xa; x <= xb; ++x, p += sp, q += sq) {
                const int64_t e = p < q ? p : q;
                uint32_t c;
                if (ramp.crisp)
                    c = e >= kHalf ? 255u : 0u;
                else if (e <= 0)
                    continue;
                else if (e >= ramp.rho)
                    c = ramp.cap;
                else
                    c = std::min<uint32_t>(ramp.cap, static_cast<uint32_t>(e >> 18) * ramp.k >> 24);
                if (c == 0) continue;
                uint8_t& m = mask[x];
                if (Inner) {
                    if (255 - c < m) m = static_cast<uint8_t>(255 - c);
                } else if (c > m) {
                    m = static_cast<uint8_t>(c);
                }
                if (first > x) first = x;
                last = x;
            }
        };
        int32_t lo = 0, hi = x1 - x0;
        if (hi >= 1) {
            if (startAcross || startSplit) Narrow(along0 - from, stepA, lo, hi);
            if (!startAcross) Narrow(ds0, stepS, lo, hi);
            if (endAcross || endSplit) Narrow(to - 1 - along0, -stepA, lo, hi);
            if (!endAcross) Narrow(-1 - de0, -stepE, lo, hi);
        } else {
            lo = hi + 1;
        }
        if (lo > hi) {
            each(x0, x1);
        } else {
            each(x0, x0 + lo - 1);
            int32_t fl = lo, fh = hi;
            if (hi - lo >= kRunMin) {
                const int64_t t = ramp.crisp ? kHalf : ramp.rho;
                Narrow(r0 - t - across0, stepR - stepC, fl, fh);
                Narrow(r0 - t + across0, stepR + stepC, fl, fh);
            } else {
                fl = fh + 1;
            }
            if (fl > fh) {
                sides(x0 + lo, x0 + hi);
            } else {
                const int32_t fa = x0 + fl, fb = x0 + fh;
                sides(x0 + lo, fa - 1);
                const uint32_t c = ramp.crisp ? 255u : ramp.cap;
                if (c == 255) {
                    std::memset(mask + fa, Inner ? 0 : 255, static_cast<size_t>(fb - fa + 1));
                } else {
                    for (int32_t x = fa; x <= fb; ++x) {
                        uint8_t& m = mask[x];
                        if (Inner) {
                            if (255 - c < m) m = static_cast<uint8_t>(255 - c);
                        } else if (c > m) {
                            m = static_cast<uint8_t>(c);
                        }
                    }
                }
                first = std::min(first, fa);
                last = std::max(last, fb);
                sides(fb + 1, x0 + hi);
            }
            each(x0 + hi + 1, x1);
        }
        if (!Inner && first <= last) Extend(y, first, last);
    });
}

template <bool Inner>
void DistanceStroke::Disc(const Vertex& v) {
    const int64_t ro = v.r + 32;  // the outer edge, 26.6
    const int64_t ro2 = ro * ro;
    // Within this the coverage is full (none: the ramp reaches the centre).
    const int64_t full = ro - (m_ramp.rho >> 24);
    const int64_t full2 = m_ramp.crisp ? v.r * v.r : full > 0 ? full * full : -1;
    const int64_t reach = ro + 1;
    const int64_t xs[4] = {v.x - reach, v.x + reach, v.x + reach, v.x - reach};
    const int64_t ys[4] = {v.y - reach, v.y - reach, v.y + reach, v.y + reach};
    // Large discs find the rim's distance in coarser steps, within range.
    const bool coarse = ro >= (int64_t(1) << 22);
    const bool small = ro < (int64_t(1) << 14);
    const uint32_t solid = m_ramp.crisp ? 255u : m_ramp.cap;
    Rows(xs, ys, 4, [&](int32_t y, int32_t x0, int32_t x1) {
        const int64_t dy = 64 * static_cast<int64_t>(y) + 32 - v.y;
        uint8_t* const m = &m_mask[static_cast<size_t>(y - m_top) * static_cast<size_t>(m_width)] - m_left;
        int32_t first = INT32_MAX, last = INT32_MIN;
        // The rim's pixels xa..xb one by one.
        const auto loop = [&](auto zero, int32_t xa, int32_t xb) {
            using D = decltype(zero);
            D dx = static_cast<D>(64 * static_cast<int64_t>(xa) + 32 - v.x);
            D dd = static_cast<D>(static_cast<int64_t>(dx) * dx + dy * dy);
            for (int32_t x = xa; x <= xb; ++x, dd += 128 * dx + 4096, dx += 64) {
                if (dd >= ro2) continue;
                uint32_t c;
                if (dd <= full2) {
                    c = solid;
                } else if (m_ramp.crisp) {
                    continue;
                } else {
                    // The pixel cannot gain: skip the square root.
                    if (Inner ? m[x] == 0 : m[x] >= m_ramp.cap) continue;
                    const int64_t dist = coarse
                                             ? static_cast<int64_t>(IntegerSqrt(static_cast<uint64_t>(dd))) << 24
                                             : static_cast<int64_t>(IntegerSqrt(static_cast<uint64_t>(dd) << 16)) << 16;
                    c = Cover(Shl(ro, 24) - dist);
                    if (c == 0) continue;
                }
                uint8_t& mx = m[x];
                if (Inner) {
                    if (255 - c < mx) mx = static_cast<uint8_t>(255 - c);
                } else if (c > mx) {
                    mx = static_cast<uint8_t>(c);
                }
                first = std::min(first, x);
                last = x;
            }
        };
        // A disc under 256 pixels in radius steps in 32 bits (its box's
        // corners stay below 2^30): a 64-bit step costs several where words are 32.
        const auto each = [&](int32_t xa, int32_t xb) {
            if (small)
                loop(int32_t(0), xa, xb);
            else
                loop(int64_t(0), xa, xb);
        };
        // The pixels whose centres lie within sqrt(q) of the centre
        // horizontally, on this row: one square root a row, exact.
        const auto within = [&](int64_t q, int32_t& lo, int32_t& hi) {
            if (q < 0) {
                lo = x1 + 1;
                hi = x1;
                return;
            }
            const int64_t sq = static_cast<int64_t>(IntegerSqrt(static_cast<uint64_t>(q)));
            lo = static_cast<int32_t>(std::max<int64_t>(x0, -FloorDiv64(sq - (v.x - 32))));
            hi = static_cast<int32_t>(std::min<int64_t>(x1, FloorDiv64(v.x - 32 + sq)));
        };
        if (x1 - x0 < kDiscRunMin) {
            each(x0, x1);
        } else {
            // The disc's pixels on the row, and among them the fully
            // covered run, filled without tests.
            int32_t lo, hi, fa, fb;
            within(ro2 - 1 - dy * dy, lo, hi);
            within(full2 - dy * dy, fa, fb);
            if (fa > fb) {
                each(lo, hi);
            } else {
                each(lo, fa - 1);
                if (solid == 255) {
                    std::memset(m + fa, Inner ? 0 : 255, static_cast<size_t>(fb - fa + 1));
                } else {
                    for (int32_t x = fa; x <= fb; ++x) Put<Inner>(x, y, solid);
                }
                first = std::min(first, fa);
                last = std::max(last, fb);
                each(fb + 1, hi);
            }
        }
        if (!Inner && first <= last) Extend(y, first, last);
    });
}

template <bool Inner>
void DistanceStroke::Bevel(const Vertex& v, const Direction& d1, const Direction& d2) {
    const int64_t cross = d1.ux * d2.uy - d1.uy * d2.ux;
    // The outer side's normals (the side away from the turn), in 2^-24.
    const int64_t s = cross > 0 ? 1 : -1;
    const int64_t n1x = s * d1.uy, n1y = -s * d1.ux, n2x = s * d2.uy, n2y = -s * d2.ux;
    const int64_t sx = n1x + n2x, sy = n1y + n2y;
    const int64_t blen = static_cast<int64_t>(IntegerSqrt(static_cast<uint64_t>(sx * sx + sy * sy)));
    // Turned back on itself: the bevel has no area beyond the bodies.
    if (blen < (int64_t(1) << 12)) return;
    const int64_t bx = Shl(sx, 24) / blen, by = Shl(sy, 24) / blen;
    // The cut's distance from the vertex, r cos(turn / 2), fine; it fades
    // over a pixel as the sides do.
    const int64_t h = v.r * blen / 2;
    const int64_t ro = v.r + 33;
    int64_t xs[4], ys[4];
    xs[0] = v.x;
    ys[0] = v.y;
    xs[1] = v.x + ((ro * n1x) >> 24);
    ys[1] = v.y + ((ro * n1y) >> 24);
    xs[3] = v.x + ((ro * n2x) >> 24);
    ys[3] = v.y + ((ro * n2y) >> 24);
    xs[2] = (xs[1] + xs[3]) / 2 + ((64 * bx) >> 24);
    ys[2] = (ys[1] + ys[3]) / 2 + ((64 * by) >> 24);
    const int64_t rf = Shl(v.r, 24) + kHalf;
    Rows(xs, ys, 4, [&](int32_t y, int32_t x0, int32_t x1) {
        const int64_t rx = 64 * static_cast<int64_t>(x0) + 32 - v.x, ry = 64 * static_cast<int64_t>(y) + 32 - v.y;
        int64_t a1 = rx * d1.ux + ry * d1.uy, e1 = rx * n1x + ry * n1y;
        int64_t a2 = rx * d2.ux + ry * d2.uy, e2 = rx * n2x + ry * n2y;
        int64_t pb = rx * bx + ry * by;
        int32_t first = INT32_MAX, last = INT32_MIN;
        for (int32_t x = x0; x <= x1;
             ++x, a1 += 64 * d1.ux, e1 += 64 * n1x, a2 += 64 * d2.ux, e2 += 64 * n2x, pb += 64 * bx) {
            // Past both bodies' ends.
            if (a1 < 0 || a2 >= 0 || e1 < 0 || e2 < 0) continue;
            const uint32_t c = Cover(std::min(rf - std::max(e1, e2), h + kHalf - pb));
            if (c == 0) continue;
            Put<Inner>(x, y, c);
            first = std::min(first, x);
            last = x;
        }
        if (!Inner && first <= last) Extend(y, first, last);
    });
}

void DistanceStroke::Run(const Vertex* v, size_t n, bool capStart, bool capEnd, bool inner) {
    const Cap cap = m_style.cap;
    // A square end reaches half the width and the half pixel of
    // antialiasing beyond the end point, as the reference's does.
    const auto square = [](const Vertex& p) { return Shl(p.r + 32, 24); };
    if (n == 1) {
        if (!capStart || !capEnd || cap == CapButt) return;
        if (cap == CapRound) {
            inner ? Disc<true>(v[0]) : Disc<false>(v[0]);
            return;
        }
        // A square dot, upright.
        const Direction d{kUnit, 0, 0};
        End e;
        e.ext = square(v[0]);
        inner ? Body<true>(v[0], v[0], d, e, e) : Body<false>(v[0], v[0], d, e, e);
        return;
    }
    m_dirs.resize(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const int64_t dx = v[i + 1].x - v[i].x, dy = v[i + 1].y - v[i].y;
        // The length in 2^-14 pixels, then the unit vector in 2^-24.
        const int64_t l8 = static_cast<int64_t>(IntegerSqrt(static_cast<uint64_t>(dx * dx + dy * dy) << 16));
        Direction& d = m_dirs[i];
        d.ux = l8 > 0 ? Shl(dx, 32) / l8 : kUnit;
        d.uy = l8 > 0 ? Shl(dy, 32) / l8 : 0;
        d.length = l8 >> 8;
    }
    // The bodies' ends at each vertex (0 and n - 1: the polyline's ends),
    // and the corners' own pieces.
    m_ends.assign(n, End());
    if (capStart && cap == CapSquare) m_ends[0].ext = square(v[0]);
    if (capEnd && cap == CapSquare) m_ends[n - 1].ext = square(v[n - 1]);
    if (capStart && cap != CapRound) m_ends[0].fade = kFade;
    if (capEnd && cap != CapRound) m_ends[n - 1].fade = kFade;
    for (size_t i = 1; i + 1 < n; ++i) {
        const Direction &d1 = m_dirs[i - 1], &d2 = m_dirs[i];
        const int64_t cross = d1.ux * d2.uy - d1.uy * d2.ux, dot = d1.ux * d2.ux + d1.uy * d2.uy;
        End& e = m_ends[i];
        const int64_t mx = d1.ux + d2.ux, my = d1.uy + d2.uy;
        const int64_t mlen = static_cast<int64_t>(IntegerSqrt(static_cast<uint64_t>(mx * mx + my * my)));
        // Turned back on itself: the ends are across, a round join covers.
        if (mlen < (int64_t(1) << 12)) {
            if (m_style.join == JoinRound) e.piece = End::PieceDisc;
            continue;
        }
        e.mx = Shl(mx, 24) / mlen;
        e.my = Shl(my, 24) / mlen;
        Join join = m_style.join;
        // Nearly straight: a round or bevel join differs from a miter by
        // under a 400th of the width.
        if (dot > kNearlyStraight) join = JoinMiter;
        // Past the miter limit (a miter longer than twice the width: the
        // segments turn by more than 120 degrees) a bevel.
        if (join == JoinMiter && dot < -(int64_t(1) << 47)) join = JoinBevel;
        if (join == JoinMiter) {
            e.kind = End::Bisector;
            // The miter reaches r tan(turn / 2) past the vertex.
            const int64_t ro = v[i].r + 33;
            e.reach = ro * ((cross < 0 ? -cross : cross) >> 24) / (kUnit + (dot >> 24)) + 1;
            continue;
        }
        e.kind = End::Split;
        e.inner = cross > 0 ? 1 : -1;
        e.piece = join == JoinRound ? End::PieceDisc : End::PieceBevel;
    }
    // The bodies first: a join's or cap's pixels that a body already
    // covers in full then cost a comparison, not a square root.
    for (size_t i = 0; i + 1 < n; ++i)
        inner ? Body<true>(v[i], v[i + 1], m_dirs[i], m_ends[i], m_ends[i + 1])
              : Body<false>(v[i], v[i + 1], m_dirs[i], m_ends[i], m_ends[i + 1]);
    for (size_t i = 1; i + 1 < n; ++i) {
        if (m_ends[i].piece == End::PieceDisc) inner ? Disc<true>(v[i]) : Disc<false>(v[i]);
        if (m_ends[i].piece == End::PieceBevel)
            inner ? Bevel<true>(v[i], m_dirs[i - 1], m_dirs[i]) : Bevel<false>(v[i], m_dirs[i - 1], m_dirs[i]);
    }
    if (cap == CapRound) {
        if (capStart) inner ? Disc<true>(v[0]) : Disc<false>(v[0]);
        if (capEnd) inner ? Disc<true>(v[n - 1]) : Disc<false>(v[n - 1]);
    }
}

void DistanceStroke::Draw(const Fixed26* points, const int64_t* widths, size_t count, int64_t width, const Style& style,
                          uint32_t colour, const SpanBlender::Target& target) {
    if (!points || count == 0 || (colour >> 24) == 0) return;
    if (target.clipLeft > target.clipRight || target.clipTop > target.clipBottom) return;
    m_style = style;
    m_left = target.clipLeft;
    m_top = target.clipTop;
    m_right = target.clipRight;
    m_bottom = target.clipBottom;
    m_width = m_right - m_left + 1;
    const size_t rows = static_cast<size_t>(m_bottom - m_top + 1);
    if (m_mask.size() < rows * static_cast<size_t>(m_width)) m_mask.resize(rows * static_cast<size_t>(m_width), 0);
    if (m_lo.size() < rows) {
        m_lo.resize(rows, INT32_MAX);
        m_hi.resize(rows, INT32_MIN);
    }
    m_rowLo = INT32_MAX;
    m_rowHi = INT32_MIN;

    const auto widthAt = [&](size_t i) {
        return std::max<int64_t>(0, std::min<int64_t>(kMaxWidth, widths ? widths[i] : width));
    };
    int64_t widest = 0;
    for (size_t i = 0; i < count; ++i) widest = std::max(widest, widthAt(i));
    if (widest == 0) return;
    const int64_t blur = std::max<int64_t>(0, std::min<int64_t>(kMaxWidth, style.blur));
    const int64_t rho12 = 4096 + blur * 64;
    m_ramp.rho = Shl(rho12, 18);
    m_ramp.k = static_cast<uint32_t>((int64_t(255) << 24) / rho12);
    m_ramp.crisp = style.crisp;
    m_ramp.cap = 255;

    // Nothing beyond a miter's reach (twice the width) and the ramp can
    // touch the clip: segments are cut to that box, into runs whose cut ends
    // lie beyond the clip and take no cap.
    const int64_t reach = 2 * widest + blur + 128;
    const int64_t bl = int64_t(m_left) * 64 - reach, bt = int64_t(m_top) * 64 - reach;
    const int64_t br = (int64_t(m_right) + 1) * 64 + reach, bb = (int64_t(m_bottom) + 1) * 64 + reach;
    const auto near = [&](const Fixed26& p) {
        return p.x >= bl - kNear && p.x <= br + kNear && p.y >= bt - kNear && p.y <= bb + kNear;
    };

    // Both passes: the line, then its gap taken out.
    const int64_t gap = std::min<int64_t>(style.gap, kMaxWidth);
    for (int pass = 0; pass < 2; ++pass) {
        const bool inner = pass == 1;
        if (inner) {
            if (gap <= 0 || gap >= widest || m_rowLo > m_rowHi) break;
            m_ramp.cap = 255;
        }
        const auto radius = [&](size_t i) { return inner ? gap / 2 : widthAt(i) / 2; };
        // A line under a pixel wide is as faint as it is thin.
        const int64_t thinnest = inner ? gap : widest;
        if (!m_ramp.crisp && thinnest < 64)
            m_ramp.cap = static_cast<uint32_t>(std::max<int64_t>(1, thinnest * 255 / 64));
        std::vector<Vertex>& run = m_run;
        run.clear();
        size_t last = 0;
        bool any = false, capStart = false, dot = true;
        for (size_t i = 1; i < count; ++i) {
            const Fixed26 a = points[last], b = points[i];
            if (a.x == b.x && a.y == b.y) continue;
            dot = false;
            const int64_t ra = radius(last), rb = radius(i);
            const bool first = !any;
            any = true;
            last = i;
            int64_t px = a.x, py = a.y, qx = b.x, qy = b.y, rp = ra, rq = rb;
            bool kept;
            if (near(a) && near(b)) {
                kept = SegmentClip::Fixed(px, py, qx, qy, bl, bt, br, bb);
                if (kept && ra != rb) {
                    const bool alongX = (b.x > a.x ? b.x - a.x : a.x - b.x) >= (b.y > a.y ? b.y - a.y : a.y - b.y);
                    const int64_t span = alongX ? b.x - a.x : b.y - a.y;
                    rp = ra + (rb - ra) * ((alongX ? px - a.x : py - a.y)) / span;
                    rq = ra + (rb - ra) * ((alongX ? qx - a.x : qy - a.y)) / span;
                }
            } else {
                // From far off: cut in doubles to the box, exactly enough.
                const double dx = static_cast<double>(b.x) - static_cast<double>(a.x);
                const double dy = static_cast<double>(b.y) - static_cast<double>(a.y);
                double t0, t1;
                kept = SegmentClip::Parameters(static_cast<double>(a.x), static_cast<double>(a.y), dx, dy,
                                               static_cast<double>(bl), static_cast<double>(bt),
                                               static_cast<double>(br), static_cast<double>(bb), t0, t1);
                if (kept) {
                    if (t0 > 0.0) {
                        // On the box's edge: within the int32 range.
                        px = ZQTrunc(static_cast<double>(a.x) + t0 * dx);
                        py = ZQTrunc(static_cast<double>(a.y) + t0 * dy);
                        rp = ra + ZQTrunc(t0 * static_cast<double>(rb - ra));
                    }
                    if (t1 < 1.0) {
                        qx = ZQTrunc(static_cast<double>(a.x) + t1 * dx);
                        qy = ZQTrunc(static_cast<double>(a.y) + t1 * dy);
                        rq = ra + ZQTrunc(t1 * static_cast<double>(rb - ra));
                    }
                }
            }
            if (!kept) {
                if (run.size() > 1) Run(run.data(), run.size(), capStart, false, inner);
                run.clear();
                continue;
            }
            const bool cutStart = px != a.x || py != a.y, cutEnd = qx != b.x || qy != b.y;
            if (cutStart || run.empty()) {
                if (run.size() > 1) Run(run.data(), run.size(), capStart, false, inner);
                run.assign(1, Vertex{px, py, rp});
                capStart = first && !cutStart;
            }
            if (qx != run.back().x || qy != run.back().y) run.push_back(Vertex{qx, qy, rq});
            if (cutEnd) {
                if (run.size() > 1) Run(run.data(), run.size(), capStart, false, inner);
                run.clear();
            }
        }
        if (dot) {
            const Fixed26 p = points[0];
            if (p.x >= bl && p.x <= br && p.y >= bt && p.y <= bb) {
                const Vertex v{p.x, p.y, radius(0)};
                Run(&v, 1, true, true, inner);
            }
        } else if (run.size() > 1) {
            Run(run.data(), run.size(), capStart, true, inner);
        }
    }
    Blend(colour, target);
}

void DistanceStroke::Blend(uint32_t colour, const SpanBlender::Target& target) {
    if (m_rowLo > m_rowHi) return;
    SpanBlender blender(target, colour);
    FT_Span spans[64];
    for (int32_t y = m_rowLo; y <= m_rowHi; ++y) {
        const size_t r = static_cast<size_t>(y - m_top);
        const int32_t lo = m_lo[r], hi = m_hi[r];
        if (lo > hi) continue;
        m_lo[r] = INT32_MAX;
        m_hi[r] = INT32_MIN;
        uint8_t* m = &m_mask[r * static_cast<size_t>(m_width)];
        int count = 0;
        for (int32_t x = lo - m_left, end = hi - m_left; x <= end;) {
            const uint8_t c = m[x];
            if (c == 0) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x <= end && m[x] == c) m[x++] = 0;
            FT_Span& s = spans[count++];
            s.x = static_cast<short>(start + m_left);
            s.len = static_cast<unsigned short>(x - start);
            s.coverage = c;
            if (count == 64) {
                SpanBlender::Spans(y, count, spans, &blender);
                count = 0;
            }
        }
        if (count) SpanBlender::Spans(y, count, spans, &blender);
    }
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
