// Test double: a surface that records every drawing call it receives.
#pragma once

#include <string>
#include <vector>

#include "Graphics.h"

namespace zqtest {

/// One recorded call. `points` holds every point argument in order, `rects`
/// every rectangle (dest, source, clip ...; a null pointer is recorded as
/// the rectangle (0, 0, -1, -1) with `nullRect` set for that index), `nums`
/// every scalar argument in order (widths, colours, counts, phases, flags),
/// `text` the text, converted to UTF-8.
struct Call {
    std::string op;
    std::vector<tagPOINT> points;
    std::vector<ZQ_Common::CZQRect> rects;
    std::vector<bool> nullRect;
    std::vector<double> nums;
    std::string text;
    const void* image = nullptr;
    const void* font = nullptr;
    /// One line: op, then points, rects, numbers and text; stable across
    /// builds and platforms, used for digests.
    std::string ToString() const;
};

/// A real surface of the given size that records each drawing operation.
/// With `forward` set, each call is also drawn by the real surface, so tests
/// can look at both the calls and the pixels. The along-line operations
/// return what `continuation` computes: by default the value passed plus
/// 1000 (so tests see values chain), or the real result when forwarding.
class RecordingGraphics : public ZQ_Common::CGraphics {
public:
    RecordingGraphics(int width, int height, bool forward = false);

    std::vector<Call> calls;
    bool forward;

    void Clear() { calls.clear(); }
    /// Calls whose op equals name.
    std::vector<Call> Of(const std::string& name) const;
    /// Every call's ToString(), one per line.
    std::string Dump() const;

    void ClearColor(unsigned long colour) override;
    void DrawImage(ZQ_Common::CZQRect* dest, ZQ_Common::CPixelBuffer* image, ZQ_Common::CZQRect* source,
                   ZQ_Common::CZQPoint* origin) override;
    void DrawImage(ZQ_Common::CZQRect* dest, ZQ_Common::CGraphics* source, ZQ_Common::CZQRect* sourceRect,
                   ZQ_Common::CZQPoint* origin) override;
    void DrawLine(ZQ_Common::CZQPoint from, ZQ_Common::CZQPoint to, unsigned int width,
                  unsigned long colour) override;
    void DrawTrapeziumLine(tagPOINT from, unsigned int fromWidth, tagPOINT to, unsigned int toWidth,
                           unsigned long colour, bool bound) override;
    void Polygon(tagPOINT* points, unsigned long count, unsigned long colour) override;
    void TextOut(ZQ_Common::CZQFont* font, ZQ_Common::CZQRect* rect, const wchar_t* text,
                 AlignType align) override;
    double DrawDashedline(tagPOINT* points, int count, int width, int* dashes, int dashCount, int* gapColours,
                          int gapColourCount, unsigned long colour, double phase) override;
    unsigned int DrawTextAlongLine(ZQ_Common::CZQFont* font, const std::wstring& text, tagPOINT* points,
                                   unsigned int count, unsigned int spacing, unsigned int position) override;
    unsigned int DrawImageAlongLine(tagPOINT* points, unsigned int count, ZQ_Common::CPixelBuffer* image,
                                    unsigned int spacing, unsigned int turn, unsigned int offset,
                                    unsigned int transparency, unsigned int reserved,
                                    unsigned int position) override;
};

std::string Utf8(const std::wstring& w);

}  // namespace zqtest
