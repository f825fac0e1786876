// The perspective renderer.
#pragma once

#include "MapRender.h"

namespace ZQ_Common {

/// Draws the tilted perspective view: points go through the view's flat
/// transform, are cut at the bottom screen row, projected with View2DTo3D
/// and offset. Lines are trapezia whose width follows each end's depth;
/// labels, along-line images and dashes are also cut at perspective row 80.
/// Every frame is drawn in full. The drawing operations are private: reach
/// them through CZQMapRender.
class ZQ_MAP_API CZQMapRender3D : public CZQMapRender {
public:
    CZQMapRender3D(unsigned int width, unsigned int height, CZQMapView* view);
    CZQMapRender3D(const CZQMapRender3D& other);
    CZQMapRender3D& operator=(const CZQMapRender3D& other);
    ~CZQMapRender3D() override;

private:
    void DrawDashedline(CZQPointDouble* points, int count, int width, int* dashes, int dashCount,
                        int* gapColours, int gapColourCount, unsigned long colour, double phase) override;
    void DrawDashedline(CZQPointDouble from, CZQPointDouble to, int width, int* dashes, int dashCount,
                        int* gapColours, int gapColourCount, unsigned long colour, double phase,
                        CZQRect* clip) override;
    void PolylineBound(CZQPointDouble* points, unsigned int count, unsigned int width,
                       unsigned long colour) override;
    void Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width, unsigned long colour,
              CZQRect* clip) override;
    void Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
              unsigned long colour) override;
    void Polygon(CZQPointDouble* points, unsigned int count, unsigned long colour) override;
    void DrawImageBottomCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) override;
    void DrawImageRightCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) override;
    void DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source, CZQRect* clip) override;
    void DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) override;
    void DrawTextAlongLine(CZQFont* font, const std::wstring& text, CZQPointDouble* points, unsigned int count,
                           unsigned int spacing, unsigned int position) override;
    void DrawImageAlongLine(CZQPointDouble* points, unsigned int count, CPixelBuffer* image,
                            unsigned int spacing, unsigned int turn, unsigned int offset,
                            unsigned int transparency, unsigned int reserved, unsigned int position) override;

    void LineBound(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                   unsigned long colour);
    bool CutLineButtom(tagPOINT& p1, tagPOINT& p2);
    bool CutLineTop(tagPOINT& p1, tagPOINT& p2, int top);
    void Swap(int& a, int& b);
    int CutPolygonBottom(tagPOINT* in, int count, tagPOINT* out);
};

}  // namespace ZQ_Common
