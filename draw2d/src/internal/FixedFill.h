// Filling polygons in fixed point and compositing them into pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SpanBlender.h"
#include "ZQPlatform.h"

namespace ZQ_Common {
namespace Draw2DInternal {

/// Fills polygons of one or more rings (nonzero winding, so holes wound the
/// other way stay open) with FreeType's antialiased rasteriser, blended by
/// SpanBlender as FixedStroke's lines are. Every step is integer arithmetic:
/// the same pixels on every target, and no double operation on a processor
/// without a floating-point unit, where cairo's scan converter makes them by
/// the thousand.
///
/// The rings are first cut to the target's clip box (per ring, Sutherland–
/// Hodgman in 64 bits), so that the rasteriser walks only what can show,
/// which after a scroll is a narrow strip of a large area. FreeType's
/// outlines hold at most 32767 points: a polygon that still holds more is
/// filled in two halves of the box, and so on.
///
/// One per surface: it owns a FreeType library instance and scratch arrays
/// that grow to the largest polygon drawn and are then reused.
class FixedFill {
public:
    typedef SpanBlender::Target Target;

    FixedFill();
    ~FixedFill();
    FixedFill(const FixedFill&) = delete;
    FixedFill& operator=(const FixedFill&) = delete;

    /// Fills `ringCount` closed rings, ring k holding ringSizes[k] of the
    /// points (in 26.6: pixel (x, y) covers x × 64 to x × 64 + 64,
    /// so a whole-pixel vertex lies on pixel corners), with premultiplied
    /// `colour` over the target. Coordinates beyond ±2^30 are clamped there.
    /// `antialias` false fills only the pixels that are at least half covered.
    /// Rings of fewer than three points have no area and fill nothing.
    void Fill(const tagPOINT* points, const unsigned int* ringSizes, unsigned int ringCount, uint32_t colour,
              bool antialias, const Target& target);

private:
    /// Cuts every ring to [l, r] × [t, b] (26.6) into the outline's arrays;
    /// false when more is left than one outline holds.
    bool Cut(int64_t l, int64_t t, int64_t r, int64_t b);
    /// Fills the rings within rows top … bottom of the target's clip.
    void FillRows(int32_t top, int32_t bottom, uint32_t colour, bool antialias, const Target& target);

    struct Library;
    Library* m_ft;
    /// The rings being filled, as the caller gave them.
    const tagPOINT* m_points = nullptr;
    const unsigned int* m_ringSizes = nullptr;
    unsigned int m_ringCount = 0;
    /// Two buffers for cutting a ring one side at a time.
    std::vector<int32_t> m_a, m_b;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
