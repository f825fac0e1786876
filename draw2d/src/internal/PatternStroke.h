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
/// left as two butt ends); inside a quad the distance and the place across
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
    /// of them. `halfWidth` in pixels; `scale` surface pixels per image
    /// pixel; `opacity` 0 … 1; `step`, when positive, the pixels in which
    /// the distance along the line is counted at each point (rounded down
    /// to a whole number of steps, as a renderer storing it in few bits
    /// does). Only inside the target's clip.
    void Draw(const double* x, const double* y, unsigned int count, double halfWidth, const Image& image, double scale,
              double opacity, double step, const SpanBlender::Target& target);

private:
    struct Corner {
        double x, y, along, across;
    };
    void Triangle(const Corner& a, const Corner& b, const Corner& c);
    uint32_t Sample(double u, double v) const;

    std::vector<double> m_along;
    const Image* m_image = nullptr;
    const SpanBlender::Target* m_target = nullptr;
    double m_outset = 0, m_scale = 1;
    uint32_t m_opacity = 256;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
