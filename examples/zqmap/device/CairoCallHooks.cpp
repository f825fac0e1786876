// The drawing library's calls into cairo, counted for DrawCallCounter. Only
// the zqmap program is built with this file (not the library zqmap_core
// that tests and benchmarks link), so nothing else pays for the count.
#include <dlfcn.h>

#include "DrawCallCounter.h"

// The cairo calls that draw, with cairo's own signatures (opaque pointers
// suffice: the arguments are only passed on). Each looks up cairo's function
// once. They are exported whatever the build's default visibility.
#define ZQMAP_FORWARD(name, params, args)                              \
  extern "C" __attribute__((visibility("default"))) void name params { \
    typedef void(*Fn) params;                                          \
    static Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, #name));    \
    zqmap::DrawCallCounter::Add();                                     \
    if (next) next args;                                               \
  }

ZQMAP_FORWARD(cairo_fill, (void* cr), (cr))
ZQMAP_FORWARD(cairo_fill_preserve, (void* cr), (cr))
ZQMAP_FORWARD(cairo_stroke, (void* cr), (cr))
ZQMAP_FORWARD(cairo_stroke_preserve, (void* cr), (cr))
ZQMAP_FORWARD(cairo_paint, (void* cr), (cr))
ZQMAP_FORWARD(cairo_paint_with_alpha, (void* cr, double alpha), (cr, alpha))
ZQMAP_FORWARD(cairo_mask_surface, (void* cr, void* surface, double x, double y), (cr, surface, x, y))
ZQMAP_FORWARD(cairo_show_glyphs, (void* cr, const void* glyphs, int count), (cr, glyphs, count))
ZQMAP_FORWARD(pango_cairo_show_layout, (void* cr, void* layout), (cr, layout))
ZQMAP_FORWARD(pango_cairo_show_glyph_string, (void* cr, void* font, void* glyphs), (cr, font, glyphs))
