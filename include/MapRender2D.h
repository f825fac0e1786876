// The top-down renderer.
#pragma once

#include "MapRender.h"

namespace ZQ_Common {

/// Draws the map top-down. After a scroll (SetCutType with a non-zero
/// scroll) lines, polygons and text are drawn only into the exposed strips,
/// each widened by 20 pixels into the kept part; images, dashes and
/// along-line drawing are drawn in full. The drawing operations are private:
/// reach them through CZQMapRender.
class ZQ_MAP_API CZQMapRender2D : public CZQMapRender {
public:
    CZQMapRender2D(unsigned int width, unsigned int height, CZQMapView* view);
    CZQMapRender2D(const CZQMapRender2D& other);
    CZQMapRender2D& operator=(const CZQMapRender2D& other);
    // Overrides a virtual destructor, so deleting through a CZQMapRender pointer, the type
    // CZQMapObject holds, runs this one too.
    ~CZQMapRender2D() override;

private:
    // Private overrides stay callable through CZQMapRender because C++ checks access against the
    // static type. Unlike CGraphics::DrawDashedline, this returns nothing, so the phase at the
    // path's end does not reach the caller.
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
    // The point is a non-const reference, so callers need a named variable, not a temporary.
    void DrawImageBottomCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) override;
    void DrawImageRightCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) override;
    void DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source, CZQRect* clip) override;
    void DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) override;
    void DrawTextAlongLine(CZQFont* font, const std::wstring& text, CZQPointDouble* points, unsigned int count,
                           unsigned int spacing, unsigned int position) override;
    void DrawImageAlongLine(CZQPointDouble* points, unsigned int count, CPixelBuffer* image,
                            unsigned int spacing, unsigned int turn, unsigned int offset,
                            unsigned int transparency, unsigned int reserved, unsigned int position) override;
    // Must come before the frame's drawing calls, since it decides how much they cover. A sideways
    // scroll of 5 pixels exposes a strip 5 wide, so lines are drawn in a band 25 wide.
    // CZQMapRender3D does not override this.
    void SetCutType(int dx, int dy) override;

    // Takes tagPOINT, the integer type CGraphics draws with, so a CZQPointDouble has to be
    // converted first.
    void DrawLine(tagPOINT a, tagPOINT b, unsigned int width, unsigned long colour);
    // A scroll on both axes exposes strips along two edges; the const points let one segment go to
    // a cut for each.
    void CutLeft(const tagPOINT& a, const tagPOINT& b, unsigned int width, unsigned long colour);
    void CutRight(const tagPOINT& a, const tagPOINT& b, unsigned int width, unsigned long colour);
    void CutTop(const tagPOINT& a, const tagPOINT& b, unsigned int width, unsigned long colour);
    void CutBottom(const tagPOINT& a, const tagPOINT& b, unsigned int width, unsigned long colour);
    // The results go into the caller's two arrays and the counts come back by reference. No
    // capacity is passed, so the caller must size both for the points that cutting adds.
    void CutPolygonHorizontal(tagPOINT* points, int count, tagPOINT* upper, int& upperCount, tagPOINT* lower,
                              int& lowerCount);
    void CutPolygonVertical(tagPOINT* points, int count, tagPOINT* left, int& leftCount, tagPOINT* right,
                            int& rightCount);
};

}  // namespace ZQ_Common
