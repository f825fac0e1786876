// A display element that drives the renderer from fuzz bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "ZQMap.h"

namespace zqfuzz {

/// Plays the same script of renderer operations in every frame it is asked
/// to render: every virtual operation of the renderer, Polyline, the four
/// DrawTextW forms, DrawImage, ClearColor, SetOffset and SetCutType, with
/// points near the view's centre or anywhere (NaN, infinities, ±1e308),
/// any widths, counts up to kMaxPoints, dash lists and phases, source, clip
/// and text rectangles of any int32 edges, and any continuation values (the
/// renderers carry them on from segment to segment). Pointers and counts
/// are always valid: those are the caller's contract, not input.
class FuzzScriptElement : public ZQ_Common::CZQDisplayElementBase {
public:
    /// Bounds on one operation and on a script; the budget bounds the whole
    /// input, so that a slow input points at a slow primitive.
    static constexpr uint32_t kMaxPoints = 32;
    static constexpr int kMaxOps = 12;

    /// budget: points the drawing calls may still use, shared by every
    /// element of one input and spent across all frames; an operation that
    /// finds it exhausted is read but not drawn.
    FuzzScriptElement(std::string script, size_t* budget);

    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

private:
    void RunOne(FuzzInput& in, ZQ_Common::CZQMapRender& r);
    /// Takes points (at least 1) from the budget; false when too few remain.
    bool Spend(size_t points);
    ZQ_Common::CZQPointDouble Point(FuzzInput& in);

    std::string m_script;
    size_t* m_budget;
    // Where "near" is, read from the view at the start of every frame.
    double m_centreX = 0.0;
    double m_centreY = 0.0;
    double m_spanX = 1.0;
    double m_spanY = 1.0;
    int32_t m_extent = 1;
};

}  // namespace zqfuzz
