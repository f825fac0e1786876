// A surface that keeps every drawing call of a frame for replay.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Graphics.h"

namespace zqbench {

/// One drawing call as the surface received it, in device pixels.
struct RecordedCall {
    enum Op {
        Clear,
        Image,            ///< DrawImage of a CPixelBuffer
        SurfaceImage,     ///< DrawImage of another surface
        Line,             ///< DrawLine
        Trapezium,        ///< DrawTrapeziumLine
        Polygon,
        Text,             ///< TextOut
        Dashed,           ///< DrawDashedline
        TextAlongLine,
        ImageAlongLine,
        OpCount
    };
    Op op = Clear;
    std::vector<tagPOINT> points;
    unsigned long colour = 0;
    unsigned int width = 0;     ///< line width; the start width of a trapezium
    unsigned int toWidth = 0;   ///< the end width of a trapezium
    bool bound = false;
    /// DrawImage: the rectangles and origin as passed; has* tell which were given.
    ZQ_Common::CZQRect dest, source;
    ZQ_Common::CZQPoint origin;
    bool hasDest = false, hasSource = false, hasOrigin = false;
    ZQ_Common::CPixelBuffer* image = nullptr;
    /// Text and along-line text: the font as it was at the call.
    ZQ_Common::CZQFont font;
    std::wstring text;
    AlignType align = ALIGN_LEFT_TOP;
    std::vector<int> dashes, gapColours;
    double phase = 0;
    unsigned int spacing = 0, position = 0, turn = 0, offset = 0, transparency = 0;

    static const char* Name(Op op);
};

/// A real surface that records each drawing call and then draws it, so the
/// picture and the along-line continuation values are those of an ordinary
/// surface. Recording copies every argument; it is meant for one frame taken
/// outside the timed loops.
class CallRecorder : public ZQ_Common::CGraphics {
public:
    CallRecorder(int width, int height);

    const std::vector<RecordedCall>& Calls() const { return m_calls; }
    void Reset() { m_calls.clear(); }
    /// How many calls of each operation were recorded.
    size_t Count(RecordedCall::Op op) const;
    /// Every call but the clear: what one frame draws.
    size_t Primitives() const;
    /// Points handed over by every call.
    size_t Points() const;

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

private:
    RecordedCall& Add(RecordedCall::Op op);

    std::vector<RecordedCall> m_calls;
};

}  // namespace zqbench
