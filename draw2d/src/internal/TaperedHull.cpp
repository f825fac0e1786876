#include "TaperedHull.h"

#include <cmath>

namespace ZQ_Common {
namespace Draw2DInternal {

void TaperedHull::Append(cairo_t* cr, double ax, double ay, double r0, double bx, double by, double r1) {
    const double dx = bx - ax, dy = by - ay;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d <= std::fabs(r0 - r1)) {
        // One end's disc holds the other: the shape is that disc.
        if (r0 >= r1)
            cairo_arc(cr, ax, ay, r0, 0.0, 2.0 * M_PI);
        else
            cairo_arc(cr, bx, by, r1, 0.0, 2.0 * M_PI);
        return;
    }
    // Arcs joined by the outer tangents.
    const double phi = std::atan2(dy, dx);
    const double alpha = std::acos((r0 - r1) / d);
    cairo_arc(cr, ax, ay, r0, phi + alpha, phi + 2.0 * M_PI - alpha);
    cairo_arc(cr, bx, by, r1, phi - alpha, phi + alpha);
    cairo_close_path(cr);
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
