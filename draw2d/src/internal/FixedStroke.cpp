#include "FixedStroke.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace ZQ_Common {
namespace Draw2DInternal {

struct FixedStroke::Library {
    FT_Library library = nullptr;
    FT_Stroker stroker = nullptr;
    std::vector<FT_Vector> points;
    // The element types differ between FreeType versions.
    std::vector<std::remove_pointer<decltype(FT_Outline::tags)>::type> tags;
    std::vector<std::remove_pointer<decltype(FT_Outline::contours)>::type> contours;
};

namespace {

struct SpanTarget {
    const FixedStroke::Target* target;
    uint32_t colour;
};

// a × f / 255 for the two channels in bits 0–7 and 16–23 of x at once, with
// Mul255's rounding (pixman's UN8x4_MUL_UN8, two channels per word).
inline uint32_t Mul255Pair(uint32_t x, uint32_t f) {
    uint32_t t = (x & 0x00FF00FFu) * f + 0x00800080u;
    t = ((t >> 8) & 0x00FF00FFu) + t;
    return (t >> 8) & 0x00FF00FFu;
}

// Blends one row's spans: coverage c of the colour over the pixel, with
// pixman's rounding. Full coverage of an opaque colour writes it outright.
// The colour and the surface are premultiplied, so no channel of the sum
// exceeds 255 and two channels share each multiplication.
void BlendSpans(int y, int count, const FT_Span* spans, void* user) {
    const SpanTarget& t = *static_cast<const SpanTarget*>(user);
    uint32_t* row = reinterpret_cast<uint32_t*>(t.target->data + static_cast<ptrdiff_t>(y) * t.target->stride);
    const uint32_t colour = t.colour;
    const bool crisp = t.target->crisp;
    for (int s = 0; s < count; ++s) {
        uint32_t* p = row + spans[s].x;
        const unsigned len = spans[s].len;
        uint32_t cov = spans[s].coverage;
        if (crisp) {
            if (cov < 128) continue;
            cov = 255;
        }
        if (cov == 255 && (colour >> 24) == 255) {
            for (unsigned i = 0; i < len; ++i) p[i] = colour;
            continue;
        }
        const uint32_t src = Mul255Pair(colour, cov) | (Mul255Pair(colour >> 8, cov) << 8);
        const uint32_t keep = 255 - (src >> 24);
        for (unsigned i = 0; i < len; ++i) {
            const uint32_t d = p[i];
            p[i] = src + (Mul255Pair(d, keep) | (Mul255Pair(d >> 8, keep) << 8));
        }
    }
}

}  // namespace

FixedStroke::FixedStroke() : m_ft(new Library) {
    if (FT_Init_FreeType(&m_ft->library) != 0 || FT_Stroker_New(m_ft->library, &m_ft->stroker) != 0) {
        if (m_ft->library) FT_Done_FreeType(m_ft->library);
        delete m_ft;
        throw std::bad_alloc();
    }
}

FixedStroke::~FixedStroke() {
    FT_Stroker_Done(m_ft->stroker);
    FT_Done_FreeType(m_ft->library);
    delete m_ft;
}

void FixedStroke::Draw(int32_t width, Cap cap, Join join, uint32_t colour, const Target& target) {
    if (m_xy.empty() || width <= 0 || (colour >> 24) == 0) return;
    if (target.clipLeft > target.clipRight || target.clipTop > target.clipBottom) return;
    if (m_xy.size() == 2) {
        // A dot: a segment of 1/64 pixel gives the caps their direction.
        if (cap == CapButt) return;
        m_xy.push_back(m_xy[0] + 1);
        m_xy.push_back(m_xy[1]);
    }
    m_points = m_contours = 0;
    if (!AddOutline(width, cap, join, false)) return;
    // The gap: the same stroke at its width, run the other way round, so that
    // the nonzero rule leaves it clear.
    if (m_hole > 0 && m_hole < width && !AddOutline(m_hole, cap, join, true)) return;
    Library& ft = *m_ft;
    FT_Outline outline{};
    outline.n_points = static_cast<decltype(outline.n_points)>(m_points);
    outline.n_contours = static_cast<decltype(outline.n_contours)>(m_contours);
    outline.points = ft.points.data();
    outline.tags = ft.tags.data();
    outline.contours = ft.contours.data();
    outline.flags = FT_OUTLINE_NONE;

    SpanTarget spans{&target, colour};
    FT_Raster_Params params{};
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = BlendSpans;
    params.user = &spans;
    params.clip_box.xMin = target.clipLeft;
    params.clip_box.yMin = target.clipTop;
    params.clip_box.xMax = static_cast<FT_Pos>(target.clipRight) + 1;
    params.clip_box.yMax = static_cast<FT_Pos>(target.clipBottom) + 1;
    FT_Outline_Render(m_ft->library, &outline, &params);
}

bool FixedStroke::AddOutline(int32_t width, Cap cap, Join join, bool reverse) {
    static const FT_Stroker_LineCap caps[] = {FT_STROKER_LINECAP_BUTT, FT_STROKER_LINECAP_ROUND,
                                              FT_STROKER_LINECAP_SQUARE};
    static const FT_Stroker_LineJoin joins[] = {FT_STROKER_LINEJOIN_MITER_FIXED, FT_STROKER_LINEJOIN_ROUND,
                                                FT_STROKER_LINEJOIN_BEVEL};
    FT_Stroker stroker = m_ft->stroker;
    // Radius in 26.6 (width / 2); miter limit 2 in 16.16.
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(width) / 2, caps[cap], joins[join], 2 << 16);
    FT_Vector v{m_xy[0], m_xy[1]};
    if (FT_Stroker_BeginSubPath(stroker, &v, 1) != 0) return false;
    for (size_t i = 2; i + 1 < m_xy.size(); i += 2) {
        v.x = m_xy[i];
        v.y = m_xy[i + 1];
        if (FT_Stroker_LineTo(stroker, &v) != 0) {
            FT_Stroker_Rewind(stroker);
            return false;
        }
    }
    if (FT_Stroker_EndSubPath(stroker) != 0) {
        FT_Stroker_Rewind(stroker);
        return false;
    }
    FT_UInt nPoints = 0, nContours = 0;
    // FreeType's outlines hold at most 32767 points and contours in all.
    if (FT_Stroker_GetCounts(stroker, &nPoints, &nContours) != 0 || nPoints == 0 || m_points + nPoints > 32767 ||
        m_contours + nContours > 32767) {
        FT_Stroker_Rewind(stroker);
        return false;
    }
    Library& ft = *m_ft;
    const size_t points = m_points + nPoints, contours = m_contours + nContours;
    if (ft.points.size() < points) ft.points.resize(points);
    if (ft.tags.size() < points) ft.tags.resize(points);
    if (ft.contours.size() < contours) ft.contours.resize(contours);
    // The stroke goes into the arrays after the outline so far, as an
    // outline of its own; its contours' ends are then made absolute.
    FT_Outline part{};
    part.points = ft.points.data() + m_points;
    part.tags = ft.tags.data() + m_points;
    part.contours = ft.contours.data() + m_contours;
    part.flags = FT_OUTLINE_NONE;
    FT_Stroker_Export(stroker, &part);
    FT_Stroker_Rewind(stroker);
    int first = 0;
    for (int k = 0; k < part.n_contours; ++k) {
        const int last = part.contours[k];
        // Run backwards from the same first point (the stroker starts each
        // contour on the curve; a contour may not start on a cubic's
        // control point).
        if (reverse)
            for (int i = first + 1, j = last; i < j; ++i, --j) {
                std::swap(part.points[i], part.points[j]);
                std::swap(part.tags[i], part.tags[j]);
            }
        part.contours[k] = static_cast<std::remove_pointer<decltype(FT_Outline::contours)>::type>(last + m_points);
        first = last + 1;
    }
    m_points += static_cast<unsigned>(part.n_points);
    m_contours += static_cast<unsigned>(part.n_contours);
    return true;
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
