// An image repeated along a polyline, sampled pixel by pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "SpanBlender.h"

namespace ZQ_Common {
namespace Draw2DInternal {

/// Paints a polyline with an image laid along it as style renderers paint
/// line patterns: the image's columns follow the distance along the line
/// (repeating every image width from the first point), its rows the place
/// across it (the image's middle row on the centre line, at the image's
/// own size, so a line wider than the image shows its repeated edge row
/// and then nothing). The line is a strip of quads, one per segment, joined
/// by miters (a corner whose miter is longer than twice the half width is
/// bevelled by turning the strip over, as the reference does; a ring is
/// mitred at its first point too); inside a quad the distance and the place across
/// are interpolated from its corners as a triangle strip is, so a miter's
/// wedge stretches the image round the corner. Coverage is a one-pixel
/// ramp across the width (full within half the width less half a pixel);
/// the ends are hard (a pixel is in when its centre is). The image is
/// sampled bilinearly at each pixel centre.
class PatternStroke {
public:
    struct Image {
        const uint32_t* data;       ///< premultiplied ARGB32 rows
        int width, height, stride;  ///< stride in words
    };
    /// `x`, `y`: the points in pixels (pixel i's centre at i + 0.5), `count`
    /// of them; `ring`: a polygon's ring, whose last point is its first and
    /// which is mitred there too (a line that only returns to its start
    /// ends flat). `halfWidth` in pixels; `scale` surface pixels per image
    /// pixel; `opacity` 0 … 1; `step`, when positive, the pixels in which
    /// the distance along the line is counted at each point (rounded down
    /// to a whole number of steps, as a renderer storing it in few bits
    /// does). Only inside the target's clip.
    void Draw(const double* x, const double* y, unsigned int count, bool ring, double halfWidth, const Image& image,
              double scale, double opacity, double step, const SpanBlender::Target& target);
    /// The same strip in one premultiplied `colour`, cut into dashes:
    /// `dashes` alternate dash and gap lengths in pixels along the line
    /// (an even count, from the first point `start` pixels into the
    /// pattern), each end of a dash fading through a smooth step `ramp`
    /// pixels either side of it (0: hard).
    void DrawDashes(const double* x, const double* y, unsigned int count, bool ring, double halfWidth,
                    const double* dashes, unsigned int dashCount, double ramp, uint32_t colour, double opacity,
                    double step, double start, const SpanBlender::Target& target);

private:
    struct Corner {
        double x, y, along, across;
    };
    struct Pair {
        double x, y, ex, ey, along;  ///< a point, its extrusion, its distance
    };
    void Strip(const double* x, const double* y, unsigned int count, bool ring, double halfWidth, double opacity,
               double step, double start, const SpanBlender::Target& target);
    /// The pairs at a corner from a segment of normal (px, py) into one of
    /// normal (nx, ny).
    void Join(double x, double y, double px, double py, double nx, double ny, double along);
    void Triangle(const Corner& a, const Corner& b, const Corner& c);
    double DashCover(double along) const;
    uint32_t Sample(double u, double v) const;

    std::vector<double> m_along;
    std::vector<Pair> m_pairs;
    const Image* m_image = nullptr;
    const SpanBlender::Target* m_target = nullptr;
    double m_outset = 0, m_scale = 1;
    std::vector<double> m_dashes;
    double m_period = 0, m_ramp = 0;
    uint32_t m_colour = 0;
    uint32_t m_opacity = 256;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
