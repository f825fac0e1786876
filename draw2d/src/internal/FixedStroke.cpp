#include "FixedStroke.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <new>
#include <type_traits>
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
    static const FT_Stroker_LineCap caps[] = {FT_STROKER_LINECAP_BUTT, FT_STROKER_LINECAP_ROUND,
                                              FT_STROKER_LINECAP_SQUARE};
    static const FT_Stroker_LineJoin joins[] = {FT_STROKER_LINEJOIN_MITER_FIXED, FT_STROKER_LINEJOIN_ROUND,
                                                FT_STROKER_LINEJOIN_BEVEL};
    FT_Stroker stroker = m_ft->stroker;
    // Radius in 26.6 (an odd width's half rounded up); miter limit 2 in 16.16.
    FT_Stroker_Set(stroker, (static_cast<FT_Fixed>(width) + 1) / 2, caps[cap], joins[join], 2 << 16);
    FT_Vector v{m_xy[0], m_xy[1]};
    if (FT_Stroker_BeginSubPath(stroker, &v, 1) != 0) return;
    for (size_t i = 2; i + 1 < m_xy.size(); i += 2) {
        v.x = m_xy[i];
        v.y = m_xy[i + 1];
        if (FT_Stroker_LineTo(stroker, &v) != 0) {
            FT_Stroker_Rewind(stroker);
            return;
        }
    }
    if (FT_Stroker_EndSubPath(stroker) != 0) {
        FT_Stroker_Rewind(stroker);
        return;
    }
    FT_UInt nPoints = 0, nContours = 0;
    if (FT_Stroker_GetCounts(stroker, &nPoints, &nContours) != 0 || nPoints == 0 || nPoints > 32767 ||
        nContours > 32767) {
        FT_Stroker_Rewind(stroker);
        return;
    }
    Library& ft = *m_ft;
    if (ft.points.size() < nPoints) ft.points.resize(nPoints);
    if (ft.tags.size() < nPoints) ft.tags.resize(nPoints);
    if (ft.contours.size() < nContours) ft.contours.resize(nContours);
    FT_Outline outline{};
    outline.points = ft.points.data();
    outline.tags = ft.tags.data();
    outline.contours = ft.contours.data();
    outline.flags = FT_OUTLINE_NONE;
    FT_Stroker_Export(stroker, &outline);
    FT_Stroker_Rewind(stroker);

    SpanBlender spans(target, colour);
    FT_Raster_Params params{};
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = SpanBlender::Spans;
    params.user = &spans;
    params.clip_box.xMin = target.clipLeft;
    params.clip_box.yMin = target.clipTop;
    params.clip_box.xMax = static_cast<FT_Pos>(target.clipRight) + 1;
    params.clip_box.yMax = static_cast<FT_Pos>(target.clipBottom) + 1;
    FT_Outline_Render(m_ft->library, &outline, &params);
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
