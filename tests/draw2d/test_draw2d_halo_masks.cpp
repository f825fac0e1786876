// The halo masks of straight labels (the drawing library's HaloMaskCache):
// what one composite through a kept mask draws against the halo drawn
// directly onto the surface, and the cache's memory bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "internal/FontLayoutCache.h"
#include "internal/HaloMaskCache.h"
#include "internal/HaloStamps.h"

using ZQ_Common::CZQFont;
using ZQ_Common::Draw2DInternal::FontLayoutCache;
using ZQ_Common::Draw2DInternal::HaloMaskCache;
using ZQ_Common::Draw2DInternal::HaloStamps;

namespace {

struct Surface {
    cairo_surface_t* s;
    cairo_t* cr;
    Surface(int w, int h) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(s)) {
        cairo_set_source_rgb(cr, 0.95, 0.93, 0.9);
        cairo_paint(cr);
    }
    ~Surface() {
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
    uint32_t At(int x, int y) const {
        cairo_surface_flush(s);
        const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
};

void Source(cairo_t* cr, unsigned long colour, bool opaque) {
    const double a = opaque ? 1.0 : ((colour >> 24) & 0xFF) / 255.0;
    cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                          a);
}

/// The halo drawn straight onto the surface: stamped (a translucent one
/// stamped opaque into a group, then painted at its alpha) or stroked.
void Direct(Surface& d, PangoLayout* layout, int radius, unsigned long colour, double ox, double oy) {
    cairo_t* cr = d.cr;
    if (radius > HaloMaskCache::kMaxStampedHalo) {
        cairo_move_to(cr, ox, oy);
        pango_cairo_layout_path(cr, layout);
        cairo_set_line_width(cr, 2.0 * radius);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_tolerance(cr, HaloMaskCache::kStrokeTolerance);
        Source(cr, colour, false);
        cairo_stroke(cr);
        return;
    }
    const bool translucent = ((colour >> 24) & 0xFF) < 255;
    if (translucent) cairo_push_group(cr);
    Source(cr, colour, true);
    HaloStamps::ForEach(radius, [&](int dx, int dy) {
        cairo_move_to(cr, ox + dx, oy + dy);
        pango_cairo_show_layout(cr, layout);
    });
    if (translucent) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, ((colour >> 24) & 0xFF) / 255.0);
    }
}

}  // namespace

// Stamped halos differ from stamping by at most three levels, at their rims
// where stamps overlap partly (the mask sums the stamps' coverage once, in
// eight bits); stroked ones not at all. Wherever the label lands on whole pixels, one mask serves.
TEST(Draw2DHaloMasks, CompositeMatchesTheHaloDrawnDirectly) {
    struct Case {
        int radius;
        unsigned long colour;  // 0xAARRGGBB, alpha 0 read as opaque
        int maxDifference;
    };
    const Case cases[] = {{1, 0xFFFFFF, 3}, {2, 0xFFFFFF, 3}, {2, 0x80C02040, 3},
                          {4, 0x203040, 3}, {5, 0xFFFFFF, 0}, {12, 0x80FFFFFF, 0}};
    FontLayoutCache fonts;
    CZQFont font("DejaVu Sans", 15, 0);
    const std::string text = "Wat Arun\nRatchawararam";
    PangoLayout* layout = fonts.Layout(font, text);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    for (const Case& c : cases) {
        const unsigned long colour = (c.colour >> 24) ? c.colour : c.colour | 0xFF000000ul;
        HaloMaskCache cache;
        for (int place : {0, 1}) {
            // Two places, the second near the surface's corner (clipped).
            const int ox = place ? -7 : 40, oy = place ? 150 : 30;
            Surface direct(260, 170), masked(260, 170);
            Direct(direct, layout, c.radius, colour, ox, oy);
            const HaloMaskCache::Mask* m = cache.Get("k" + std::to_string(c.radius), layout, c.radius);
            ASSERT_NE(m, nullptr);
            Source(masked.cr, colour, false);
            cairo_mask_surface(masked.cr, m->surface, ox - m->originX, oy - m->originY);
            int largest = 0, differing = 0, covered = 0;
            const uint32_t background = direct.At(0, 0);
            for (int y = 0; y < 170; ++y)
                for (int x = 0; x < 260; ++x) {
                    const uint32_t a = direct.At(x, y), b = masked.At(x, y);
                    covered += a != background;
                    differing += a != b;
                    for (int shift = 0; shift < 32; shift += 8)
                        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
                }
            EXPECT_GT(covered, 400) << c.radius << " " << place;
            EXPECT_LE(largest, c.maxDifference) << c.radius << " " << place;
            // Only rim pixels may differ: most of the halo is the same.
            EXPECT_LE(differing * 2, covered) << c.radius << " " << place;
        }
        EXPECT_EQ(cache.Count(), 1u);
    }
}

// The masks kept never pass the budget; the least recently used go first,
// and a mask larger than the whole budget is drawn for its call alone.
TEST(Draw2DHaloMasks, KeptWithinTheBudget) {
    FontLayoutCache fonts;
    CZQFont font("DejaVu Sans", 14, 0);
    HaloMaskCache cache(16 * 1024);
    auto get = [&](const std::string& text) {
        PangoLayout* layout = fonts.Layout(font, text);
        return cache.Get(text, layout, 2);
    };
    const HaloMaskCache::Mask* first = get("Khao San Road");
    ASSERT_NE(first, nullptr);
    const cairo_surface_t* kept = first->surface;
    size_t most = 0;
    for (int k = 0; k < 200; ++k) {
        ASSERT_NE(get("Soi " + std::to_string(k)), nullptr);
        // Used again and again: never the least recently used.
        EXPECT_EQ(get("Khao San Road")->surface, kept) << k;
        EXPECT_LE(cache.Bytes(), 16u * 1024u);
        most = std::max(most, cache.Count());
    }
    EXPECT_GT(most, 10u);
    EXPECT_LT(most, 200u);
    const size_t count = cache.Count(), bytes = cache.Bytes();
    CZQFont huge("DejaVu Sans", 120, 0);
    PangoLayout* big = fonts.Layout(huge, "Chao Phraya");
    const HaloMaskCache::Mask* once = cache.Get("huge", big, 2);
    ASSERT_NE(once, nullptr);
    EXPECT_GT(cairo_image_surface_get_width(once->surface), 400);
    EXPECT_EQ(cache.Count(), count);
    EXPECT_EQ(cache.Bytes(), bytes);
}
