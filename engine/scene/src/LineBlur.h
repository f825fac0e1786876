// A blurred line (line-blur) as strokes of one colour laid over each other.
#pragma once

#include <cstddef>

namespace zqmap {

/// The style format fades a blurred line linearly from its edge inwards:
/// the alpha at d pixels from the centre is (width / 2 + 1/2 − d) /
/// (blur + 1), at most 1, so half a pixel beyond the edge it is 0 and the
/// blur (plus the pixel of antialiasing) reaches into the line. Here the
/// ramp is a staircase of strokes of the line's colour, the widest first,
/// each 2 pixels narrower than the last, every step one pixel of the ramp:
/// a stroke's own antialiasing, one pixel across, turns the staircase back
/// into the ramp. Each stroke's alpha is what it adds over those below, so
/// a pixel ends with the ramp's alpha (times the colour's) whatever number
/// of strokes covers it. Whole pixels throughout; an unblurred line is one
/// stroke of the colour.
class LineBlur {
public:
    struct Stroke {
        unsigned int width;
        /// The stroke's colour: the line's, with the stroke's alpha.
        unsigned long colour;
    };
    /// At most this many strokes: a blur of 15 pixels or more draws its
    /// first 16 steps, and the line's middle stays as faint as there.
    static constexpr size_t kMaxStrokes = 16;
    /// The strokes, widest first, for a line `width` pixels across (at
    /// least 1) blurred by `blur` pixels, of `colour` (0xTTRRGGBB, T the
    /// transparency). Returns how many it wrote to `out`.
    static size_t Strokes(unsigned int width, double blur, unsigned long colour, Stroke out[kMaxStrokes]);
};

}  // namespace zqmap
