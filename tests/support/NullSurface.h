// A surface that draws nothing.
#pragma once

#include "Graphics.h"

namespace zqtest {

/// A surface of a real size whose drawing operations do nothing: the
/// renderers' own work (conversion, cutting, projection) can be timed
/// without cairo's. The along-line operations return their position and
/// the dashed line its phase unchanged.
class NullSurface : public ZQ_Common::CGraphics {
public:
    NullSurface(int width, int height);

    void ClearColor(unsigned long) override {}
    void DrawImage(ZQ_Common::CZQRect*, ZQ_Common::CPixelBuffer*, ZQ_Common::CZQRect*, ZQ_Common::CZQPoint*) override {}
    void DrawImage(ZQ_Common::CZQRect*, ZQ_Common::CGraphics*, ZQ_Common::CZQRect*, ZQ_Common::CZQPoint*) override {}
    void DrawLine(ZQ_Common::CZQPoint, ZQ_Common::CZQPoint, unsigned int, unsigned long) override {}
    void DrawPolyline(const tagPOINT*, unsigned int, unsigned int, unsigned long, LineCap, LineJoin,
                      const ZQ_Common::CZQRect*) override {}
    void DrawPolylineFixed(const tagPOINT*, unsigned int, unsigned int, unsigned int, unsigned long, LineCap, LineJoin,
                           const ZQ_Common::CZQRect*) override {}
    void DrawTrapeziumLine(tagPOINT, unsigned int, tagPOINT, unsigned int, unsigned long, bool) override {}
    void DrawTaperedPolyline(const tagPOINT*, const unsigned int*, unsigned int, unsigned long, bool) override {}
    void Polygon(tagPOINT*, unsigned long, unsigned long) override {}
    void FillPolygonFixed(const tagPOINT*, const unsigned int*, unsigned int, unsigned long, bool,
                          const ZQ_Common::CZQRect*) override {}
    void TextOut(ZQ_Common::CZQFont*, ZQ_Common::CZQRect*, const wchar_t*, AlignType) override {}
    double DrawDashedline(tagPOINT*, int, int, int*, int, int*, int, unsigned long, double phase) override {
        return phase;
    }
    unsigned int DrawTextAlongLine(ZQ_Common::CZQFont*, const std::wstring&, tagPOINT*, unsigned int, unsigned int,
                                   unsigned int position) override {
        return position;
    }
    unsigned int DrawImageAlongLine(tagPOINT*, unsigned int, ZQ_Common::CPixelBuffer*, unsigned int, unsigned int,
                                    unsigned int, unsigned int, unsigned int, unsigned int position) override {
        return position;
    }
};

}  // namespace zqtest
