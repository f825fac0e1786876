// The perspective renderer.
#pragma once

#include <memory>
#include <vector>

#include "MapRender.h"

namespace ZQ_Common {

namespace render {
class FlatPoints;
class PerspectivePoints;
}  // namespace render

/// Draws the tilted perspective view: points go through the view's flat
/// transform, are cut at the bottom screen row, projected with View2DTo3D
/// and offset. Lines are trapezia whose width follows each end's depth;
/// labels, along-line images and dashes are also cut at perspective row 80.
/// Every frame is drawn in full. The drawing operations are private: reach
/// them through CZQMapRender; while no surface is bound they do nothing.
///
/// Points: a geographic point becomes a top-down point (GpToVp), a
/// perspective point (View2DTo3D of the top-down point) and a device point
/// (perspective point plus the offset), which is what the surface receives.
/// Lines and polygons are cut at the bottom row (height − 1) before they are
/// projected, so no point from on or below the viewer's eye line is ever
/// projected; images are drawn only when their top-down anchor lies on the
/// surface and not below the bottom row. SetCutType is the base one: the
/// scroll changes nothing here.
///
/// Decisions where the plain 32-bit arithmetic would have no result:
/// - The crossing corrections of the top cut and the polygon cut are exact
///   for any int32 ends (the product of two differences is formed without
///   overflow, the quotient truncates toward zero); they are formed only for
///   a segment or edge that actually crosses the row, so a horizontal one
///   never divides by zero. Moved coordinates, offsets added to points and
///   image rectangle edges are computed in 64 bits and saturated to int32.
///   Wherever the 32-bit arithmetic does not overflow the results are the same.
/// - An end width is the projected width truncated toward zero and saturated
///   to 0 … INT32_MAX (NaN gives 0).
/// - When the source rectangle of an image is null the image's whole
///   rectangle is used and is what the surface receives as the source.
/// - The polygon's working arrays are standard containers: an allocation
///   failure propagates to the caller as std::bad_alloc.
class ZQ_MAP_API CZQMapRender3D : public CZQMapRender {
public:
    CZQMapRender3D(unsigned int width, unsigned int height, CZQMapView* view);
    CZQMapRender3D(const CZQMapRender3D& other);
    CZQMapRender3D& operator=(const CZQMapRender3D& other);
    ~CZQMapRender3D() override;

private:
    void DrawDashedline(CZQPointDouble* points, int count, int width, int* dashes, int dashCount, int* gapColours,
                        int gapColourCount, unsigned long colour, double phase) override;
    void DrawDashedline(CZQPointDouble from, CZQPointDouble to, int width, int* dashes, int dashCount, int* gapColours,
                        int gapColourCount, unsigned long colour, double phase, CZQRect* clip) override;
    void PolylineBound(CZQPointDouble* points, unsigned int count, unsigned int width, unsigned long colour) override;
    void DrawPolyline(CZQPointDouble* points, unsigned int count, double width, unsigned long colour,
                      CGraphics::LineCap cap, CGraphics::LineJoin join) override;
    void DrawPolylineBound(CZQPointDouble* points, unsigned int count, unsigned int width,
                           unsigned long colour) override;
    void Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width, unsigned long colour,
              CZQRect* clip) override;
    void Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width, unsigned long colour) override;
    void Polygon(CZQPointDouble* points, unsigned int count, unsigned long colour) override;
    /// Every ring converted in integers (render::FlatPoints), cut at the
    /// bottom row, projected (render::PerspectivePoints) and handed to
    /// CGraphics::FillPolygonFixed in one call with the nonzero rule, on
    /// whole pixels; `antialias` as there.
    void FillPolygon(CZQPointDouble* points, const unsigned int* ringSizes, unsigned int ringCount,
                     unsigned long colour, bool antialias) override;
    void DrawImageBottomCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) override;
    void DrawImageRightCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) override;
    void DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source, CZQRect* clip) override;
    void DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) override;
    void DrawTextAlongLine(CZQFont* font, const std::wstring& text, CZQPointDouble* points, unsigned int count,
                           unsigned int spacing, unsigned int position) override;
    void DrawImageAlongLine(CZQPointDouble* points, unsigned int count, CPixelBuffer* image, unsigned int spacing,
                            unsigned int turn, unsigned int offset, unsigned int transparency, unsigned int reserved,
                            unsigned int position) override;

    /// The one body of both Line forms and LineBound: cut at the bottom row,
    /// end widths from the cut ends (two pixels wider and flagged when
    /// bound), projected, offset, then shortened to clip when clip is not
    /// null.
    void DrawSegment(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width, unsigned long colour,
                     bool bound, CZQRect* clip);
    /// The one body of both DrawPolyline forms: each point converted once,
    /// the polyline cut at the bottom row as DrawSegment cuts its segments,
    /// and every piece left above it handed to the surface with the end
    /// widths DrawSegment would give its points.
    void DrawProjectedPolyline(const CZQPointDouble* points, unsigned int count, unsigned int width,
                               unsigned long colour, bool bound);
    /// The device anchor of an image at `at`, or false when the image is not
    /// drawn: no surface bound, or the top-down anchor off the surface or
    /// below the bottom row.
    bool ImageAnchor(const CZQPointDouble& at, tagPOINT& device);
    /// One segment drawn as a road casing: each end two pixels wider than
    /// the plain Line's, with the bound flag set.
    void LineBound(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width, unsigned long colour);
    /// Cuts a pair of top-down points at the bottom row: an end below it is
    /// moved onto it (the crossing interpolated in doubles, truncated). False,
    /// nothing changed, when both ends lie below.
    bool CutLineButtom(tagPOINT& p1, tagPOINT& p2);
    /// Cuts a pair of perspective points at row top: an end above it is moved
    /// onto it, at p2.x plus the truncated integer correction (so the result
    /// depends on the order of the ends). False, nothing changed, when both
    /// ends lie above.
    bool CutLineTop(tagPOINT& p1, tagPOINT& p2, int top);
    /// Exchanges a and b by exclusive-or; a value exchanged with itself is
    /// left as it is.
    void Swap(int& a, int& b);
    /// Cuts a top-down ring at the bottom row into out (room for 2 × count
    /// points); returns the number of points written. A crossing's x is
    /// truncated toward the later vertex of its edge; a vertex on the row
    /// followed by one below it is written twice.
    int CutPolygonBottom(tagPOINT* in, int count, tagPOINT* out);

    /// DrawProjectedPolyline's piece, device points and their widths, kept
    /// so that a frame allocates once.
    std::vector<tagPOINT> m_piece;
    std::vector<unsigned int> m_pieceWidths;
    /// FillPolygon's top-down ring, and its rings cut and projected.
    std::vector<tagPOINT> m_ring;
    std::vector<tagPOINT> m_fill;
    std::vector<unsigned int> m_fillSizes;
    /// The integer GpToVp of the polyline and fill operations, made again
    /// when the view's terms change (never copied: a copy makes its own).
    std::unique_ptr<render::FlatPoints> m_flat;
    const render::FlatPoints& Flat();
    /// The integer View2DTo3D of those operations, kept the same way.
    std::unique_ptr<render::PerspectivePoints> m_project;
    const render::PerspectivePoints& Project();
};

}  // namespace ZQ_Common
