#include "FixedFill.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <new>
#include <type_traits>

namespace ZQ_Common {
namespace Draw2DInternal {

struct FixedFill::Library {
    FT_Library library = nullptr;
    std::vector<FT_Vector> points;
    // The element types differ between FreeType versions.
    std::vector<std::remove_pointer<decltype(FT_Outline::tags)>::type> tags;
    std::vector<std::remove_pointer<decltype(FT_Outline::contours)>::type> contours;
};

namespace {

constexpr int32_t kLimit = int32_t{1} << 30;
constexpr size_t kMaxOutline = 32767;

// Cuts the ring in `in` (x, y pairs) to one side of the box, into `out`:
// the side keeps the points whose coordinate `axis` (0 x, 1 y) times `sign`
// is at least `limit`. A crossing lies on the side's line, its other
// coordinate truncated toward zero in 64 bits (|values| ≤ 2^30, so the
// products stay below 2^62 and the crossing within the int32 range).
void CutSide(const std::vector<int32_t>& in, std::vector<int32_t>& out, int axis, int32_t sign, int32_t limit) {
    out.clear();
    const size_t n = in.size() / 2;
    const int other = 1 - axis;
    const int32_t at = sign * limit;
    // Edge by edge from the closing one, without a division per point.
    const int32_t* p = &in[2 * (n - 1)];
    bool pIn = sign * p[axis] >= limit;
    for (size_t i = 0; i < n; ++i) {
        const int32_t* q = &in[2 * i];
        const bool qIn = sign * q[axis] >= limit;
        if (pIn != qIn) {
            int32_t c[2];
            c[axis] = at;
            c[other] = static_cast<int32_t>(p[other] + (static_cast<int64_t>(q[other]) - p[other]) *
                                                           (static_cast<int64_t>(at) - p[axis]) /
                                                           (static_cast<int64_t>(q[axis]) - p[axis]));
            out.push_back(c[0]);
            out.push_back(c[1]);
        }
        if (qIn) {
            out.push_back(q[0]);
            out.push_back(q[1]);
        }
        p = q;
        pIn = qIn;
    }
}

}  // namespace

FixedFill::FixedFill() : m_ft(new Library) {
    if (FT_Init_FreeType(&m_ft->library) != 0) {
        delete m_ft;
        throw std::bad_alloc();
    }
}

FixedFill::~FixedFill() {
    FT_Done_FreeType(m_ft->library);
    delete m_ft;
}

void FixedFill::Fill(const tagPOINT* points, const unsigned int* ringSizes, unsigned int ringCount, uint32_t colour,
                     bool antialias, const Target& target) {
    if (!points || !ringSizes || ringCount == 0 || (colour >> 24) == 0) return;
    if (target.clipLeft > target.clipRight || target.clipTop > target.clipBottom) return;
    m_points = points;
    m_ringSizes = ringSizes;
    m_ringCount = ringCount;
    FillRows(target.clipTop, target.clipBottom, colour, antialias, target);
}

bool FixedFill::Cut(int64_t l, int64_t t, int64_t r, int64_t b) {
    Library& ft = *m_ft;
    ft.points.clear();
    ft.tags.clear();
    ft.contours.clear();
    const tagPOINT* ring = m_points;
    for (unsigned int k = 0; k < m_ringCount; ring += m_ringSizes[k], ++k) {
        const unsigned int n = m_ringSizes[k];
        if (n < 3) continue;
        int32_t minX = ring[0].x, maxX = minX, minY = ring[0].y, maxY = minY;
        for (unsigned int i = 1; i < n; ++i) {
            minX = std::min(minX, ring[i].x);
            maxX = std::max(maxX, ring[i].x);
            minY = std::min(minY, ring[i].y);
            maxY = std::max(maxY, ring[i].y);
        }
        if (maxX <= l || minX >= r || maxY <= t || minY >= b) continue;
        const bool crosses[4] = {minX<l, maxX> r, minY<t, maxY> b};
        if (!crosses[0] && !crosses[1] && !crosses[2] && !crosses[3]) {
            // Wholly inside: handed over as it is.
            if (ft.points.size() + n > kMaxOutline || ft.contours.size() + 1 > kMaxOutline) return false;
            for (unsigned int i = 0; i < n; ++i) {
                FT_Vector v;
                v.x = ring[i].x;
                v.y = ring[i].y;
                ft.points.push_back(v);
                ft.tags.push_back(FT_CURVE_TAG_ON);
            }
            ft.contours.push_back(static_cast<decltype(ft.contours)::value_type>(ft.points.size() - 1));
            continue;
        }
        m_a.clear();
        for (unsigned int i = 0; i < n; ++i) {
            m_a.push_back(std::max(-kLimit, std::min(kLimit, ring[i].x)));
            m_a.push_back(std::max(-kLimit, std::min(kLimit, ring[i].y)));
        }
        // Only the sides the ring crosses, those of the box's narrow axis
        // first: a strip's first cut leaves little for the others.
        const int32_t limits[4] = {static_cast<int32_t>(l), static_cast<int32_t>(-r), static_cast<int32_t>(t),
                                   static_cast<int32_t>(-b)};
        static const int acrossFirst[4] = {0, 1, 2, 3}, downFirst[4] = {2, 3, 0, 1};
        const int* order = b - t < r - l ? downFirst : acrossFirst;
        for (int k = 0; k < 4 && m_a.size() >= 6; ++k) {
            const int side = order[k];
            if (!crosses[side]) continue;
            CutSide(m_a, m_b, side < 2 ? 0 : 1, side % 2 == 0 ? 1 : -1, limits[side]);
            m_a.swap(m_b);
        }
        if (m_a.size() < 6) continue;
        if (ft.points.size() + m_a.size() / 2 > kMaxOutline || ft.contours.size() + 1 > kMaxOutline) return false;
        for (size_t i = 0; i < m_a.size(); i += 2) {
            FT_Vector v;
            v.x = static_cast<FT_Pos>(m_a[i]);
            v.y = static_cast<FT_Pos>(m_a[i + 1]);
            ft.points.push_back(v);
            ft.tags.push_back(FT_CURVE_TAG_ON);
        }
        ft.contours.push_back(static_cast<decltype(ft.contours)::value_type>(ft.points.size() - 1));
    }
    return true;
}

void FixedFill::FillRows(int32_t top, int32_t bottom, uint32_t colour, bool antialias, const Target& target) {
    // Cut a pixel beyond the rows and columns filled: the crossings, rounded
    // to 1/64 pixel, then lie outside them, so that pieces filled with
    // abutting clips differ from one fill by a level or two at most.
    const int64_t l = (static_cast<int64_t>(target.clipLeft) - 1) * 64,
                  r = (static_cast<int64_t>(target.clipRight) + 2) * 64;
    const int64_t t = (static_cast<int64_t>(top) - 1) * 64, b = (static_cast<int64_t>(bottom) + 2) * 64;
    if (!Cut(l, t, r, b)) {
        // Too many points for one outline: each half holds fewer.
        if (top == bottom) return;
        const int32_t middle = static_cast<int32_t>((static_cast<int64_t>(top) + bottom) / 2);
        FillRows(top, middle, colour, antialias, target);
        FillRows(middle + 1, bottom, colour, antialias, target);
        return;
    }
    Library& ft = *m_ft;
    if (ft.contours.empty()) return;
    FT_Outline outline{};
    outline.n_points = static_cast<decltype(outline.n_points)>(ft.points.size());
    outline.n_contours = static_cast<decltype(outline.n_contours)>(ft.contours.size());
    outline.points = ft.points.data();
    outline.tags = ft.tags.data();
    outline.contours = ft.contours.data();
    // Nonzero winding (no FT_OUTLINE_EVEN_ODD_FILL).
    outline.flags = FT_OUTLINE_NONE;
    SpanBlender spans(target, colour, !antialias);
    FT_Raster_Params params{};
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = SpanBlender::Spans;
    params.user = &spans;
    params.clip_box.xMin = target.clipLeft;
    params.clip_box.yMin = top;
    params.clip_box.xMax = static_cast<FT_Pos>(target.clipRight) + 1;
    params.clip_box.yMax = static_cast<FT_Pos>(bottom) + 1;
    FT_Outline_Render(ft.library, &outline, &params);
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
