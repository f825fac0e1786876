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

constexpr int64_t kLimit = int64_t{1} << 30;
constexpr size_t kMaxOutline = 32767;

// Cuts the ring in `in` (x, y pairs) to one side of the box, into `out`:
// the side keeps the points whose coordinate `axis` (0 x, 1 y) times `sign`
// is at least `limit`. A crossing lies on the side's line, its other
// coordinate truncated toward zero in 64 bits (|values| ≤ 2^30, so the
// products stay below 2^62).
void CutSide(const std::vector<int64_t>& in, std::vector<int64_t>& out, int axis, int64_t sign, int64_t limit) {
    out.clear();
    const size_t n = in.size() / 2;
    const int other = 1 - axis;
    const int64_t at = sign * limit;
    for (size_t i = 0; i < n; ++i) {
        const int64_t* p = &in[2 * i];
        const int64_t* q = &in[2 * ((i + 1) % n)];
        const bool pIn = sign * p[axis] >= limit, qIn = sign * q[axis] >= limit;
        if (pIn) {
            out.push_back(p[0]);
            out.push_back(p[1]);
        }
        if (pIn != qIn) {
            int64_t c[2];
            c[axis] = at;
            c[other] = p[other] + (q[other] - p[other]) * (at - p[axis]) / (q[axis] - p[axis]);
            out.push_back(c[0]);
            out.push_back(c[1]);
        }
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
    m_xy.clear();
    m_ringEnds.clear();
    size_t at = 0;
    for (unsigned int k = 0; k < ringCount; ++k) {
        for (unsigned int i = 0; i < ringSizes[k]; ++i, ++at) {
            m_xy.push_back(std::max(-kLimit, std::min<int64_t>(kLimit, points[at].x)));
            m_xy.push_back(std::max(-kLimit, std::min<int64_t>(kLimit, points[at].y)));
        }
        m_ringEnds.push_back(m_xy.size());
    }
    FillRows(target.clipTop, target.clipBottom, colour, antialias, target);
}

bool FixedFill::Cut(int64_t l, int64_t t, int64_t r, int64_t b) {
    Library& ft = *m_ft;
    ft.points.clear();
    ft.tags.clear();
    ft.contours.clear();
    size_t start = 0;
    for (size_t end : m_ringEnds) {
        const size_t first = start;
        start = end;
        if (end - first < 6) continue;
        int64_t minX = m_xy[first], maxX = minX, minY = m_xy[first + 1], maxY = minY;
        for (size_t i = first; i < end; i += 2) {
            minX = std::min(minX, m_xy[i]);
            maxX = std::max(maxX, m_xy[i]);
            minY = std::min(minY, m_xy[i + 1]);
            maxY = std::max(maxY, m_xy[i + 1]);
        }
        if (maxX <= l || minX >= r || maxY <= t || minY >= b) continue;
        m_a.assign(m_xy.begin() + static_cast<ptrdiff_t>(first), m_xy.begin() + static_cast<ptrdiff_t>(end));
        // Only the sides the ring crosses.
        const int64_t limits[4] = {l, -r, t, -b};
        const bool crosses[4] = {minX<l, maxX> r, minY<t, maxY> b};
        for (int side = 0; side < 4 && m_a.size() >= 6; ++side) {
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
