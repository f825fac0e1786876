// The outline of a line whose width changes from one end to the other.
#pragma once

#include <cairo.h>

namespace ZQ_Common {
namespace Draw2DInternal {

/// The convex hull of two discs: a disc of radius r0 at (ax, ay), one of
/// radius r1 at (bx, by), joined by their outer tangents; the larger disc
/// alone when it holds the other.
class TaperedHull {
public:
    /// Appends the hull to cr's path as one closed outline.
    static void Append(cairo_t* cr, double ax, double ay, double r0, double bx, double by, double r1);
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
