// The top-down renderer.
#pragma once

#include <functional>
#include <vector>

#include "MapRender.h"

namespace ZQ_Common {

/// Draws the map top-down. After a scroll (SetCutType with a non-zero
/// scroll) lines, polygons and text are drawn only into the exposed strips,
/// each widened by 20 pixels into the kept part; images, dashes and
/// along-line drawing are drawn in full. The drawing operations are private:
/// reach them through CZQMapRender; while no surface is bound they do
/// nothing.
///
/// Every geographic point becomes a device point: the view's pixel
/// (GpToVp) plus the offset. The renderer never clips to the surface; the
/// drawing library takes geometry that lies partly or wholly off it.
///
/// Decisions:
/// - Adding the offset, the cut lines of SetCutType, the crossing points of
///   the cutters and the edges of image rectangles are computed in 64 bits
///   and saturated to int32. Crossings are exact for any int32 ends: the
///   product of two differences is formed without overflow and the quotient
///   truncates toward zero. Wherever plain 32-bit arithmetic would not
///   overflow, the results are the same; where it would, they are defined.
///   An image rectangle saturates edge by edge: it is the true rectangle cut
///   to the int32 range, as in the perspective renderer.
/// - The clipped DrawImageCenter accepts a null source (the whole image) and
///   never writes to the caller's source rectangle (see there).
/// - The polyline DrawDashedline takes a negative count as 0.
///
/// After a scroll a shape may be drawn in two pieces that meet on the
/// horizontal cut line: the piece in the horizontal strip and the piece of
/// the rest in the vertical strip. The drawing library fills polygons with
/// their vertices on pixel corners, so two fills that share an edge along a
/// cut line tile exactly. The two pieces of a line share the crossing J, and
/// both have a round end there: within that disc, a few pixels across, the
/// line's antialiased rim is blended twice. J lies on the cut line, under the
/// scroll copy except in the fresh columns, so only there can this show.
class ZQ_MAP_API CZQMapRender2D : public CZQMapRender {
public:
    CZQMapRender2D(unsigned int width, unsigned int height, CZQMapView* view);
    CZQMapRender2D(const CZQMapRender2D& other);
    CZQMapRender2D& operator=(const CZQMapRender2D& other);
    ~CZQMapRender2D() override;

private:
    void DrawDashedline(CZQPointDouble* points, int count, int width, int* dashes, int dashCount, int* gapColours,
                        int gapColourCount, unsigned long colour, double phase) override;
    void DrawDashedline(CZQPointDouble from, CZQPointDouble to, int width, int* dashes, int dashCount, int* gapColours,
                        int gapColourCount, unsigned long colour, double phase, CZQRect* clip) override;
    void PolylineBound(CZQPointDouble* points, unsigned int count, unsigned int width, unsigned long colour) override;
    void DrawPolyline(CZQPointDouble* points, unsigned int count, double width, unsigned long colour,
                      CGraphics::LineCap cap, CGraphics::LineJoin join) override;
    void DrawDashedPolyline(CZQPointDouble* points, unsigned int count, unsigned int width, unsigned long colour,
                            int* dashes, int dashCount, CGraphics::LineCap cap, CGraphics::LineJoin join) override;
    void DrawHollowPolyline(CZQPointDouble* points, unsigned int count, unsigned int width, unsigned int gap,
                            unsigned long colour, CGraphics::LineCap cap, CGraphics::LineJoin join) override;
    /// DrawPolyline's and DrawHollowPolyline's body (gap 0: none): with
    /// sub-pixel placement in 1/64 pixel through CGraphics::DrawPolylineFixed,
    /// without it in whole pixels through CGraphics::DrawPolyline and
    /// DrawHollowPolyline.
    void StrokePolyline(CZQPointDouble* points, unsigned int count, double width, double gap, unsigned long colour,
                        CGraphics::LineCap cap, CGraphics::LineJoin join);
    void Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width, unsigned long colour,
              CZQRect* clip) override;
    void Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width, unsigned long colour) override;
    /// Without a scroll one fill of the converted ring. After a scroll at most
    /// two pieces: the part in the horizontal strip, then the part of the rest
    /// in the vertical strip; degenerate pieces are filled all the same.
    void Polygon(CZQPointDouble* points, unsigned int count, unsigned long colour) override;
    void FillPolygon(CZQPointDouble* points, const unsigned int* ringSizes, unsigned int ringCount,
                     unsigned long colour, bool antialias) override;
    void PatternPolygon(CZQPointDouble* points, unsigned int count, const CPixelBuffer& image, double originX,
                        double originY, double angle, double scale, double opacity, bool antialias = true) override;
    void DrawPatternPolyline(CZQPointDouble* points, unsigned int count, bool ring, double width,
                             const CPixelBuffer& image, double scale, double opacity, double step,
                             const CZQPointDouble* within) override;
    void DrawSoftDashedPolyline(CZQPointDouble* points, unsigned int count, bool ring, double width,
                                unsigned long colour, const double* dashes, unsigned int dashCount, double ramp,
                                double step, double start, const CZQPointDouble* within) override;
    void DrawImageBottomCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) override;
    void DrawImageRightCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) override;
    /// Centred like the plain form. With a clip only the part of the image
    /// inside clip is drawn, on the very pixels it would cover unclipped:
    /// the image's source corner stays pinned to the unclipped destination
    /// corner. The caller's source rectangle is only read, so a host may pass
    /// the same rectangle every frame. A null source means the whole image.
    void DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source, CZQRect* clip) override;
    void DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) override;
    void DrawTextAlongLine(CZQFont* font, const std::wstring& text, CZQPointDouble* points, unsigned int count,
                           unsigned int spacing, unsigned int position) override;
    void DrawImageAlongLine(CZQPointDouble* points, unsigned int count, CPixelBuffer* image, unsigned int spacing,
                            unsigned int turn, unsigned int offset, unsigned int transparency, unsigned int reserved,
                            unsigned int position) override;
    /// Records the scroll and sets the cut lines 20 pixels into the kept
    /// part: m_cutX = dx + 20 or, for dx < 0, dx − 20 + surface width (likewise
    /// m_cutY); the surface size is read only for a negative scroll, and
    /// while no surface is bound the screen size stands in for it. A scroll
    /// of (0, 0) clears the cut type.
    void SetCutType(int dx, int dy) override;

    /// Cuts a segment to the exposed strips: the part in the horizontal strip
    /// is drawn whole, and of the rest only the part in the vertical strip,
    /// that piece first. Points on a cut line count as inside the strip.
    void DrawLine(tagPOINT a, tagPOINT b, unsigned int width, unsigned long colour);
    /// The strip lines' common body: the points into m_device (1/64 pixel),
    /// then `paint` once per clip, the pixels whose centres lie in `within`'s
    /// box (when not null) and, after a scroll, in each exposed strip.
    void StripLine(CZQPointDouble* points, unsigned int count, const CZQPointDouble* within,
                   const std::function<void(const CZQRect&)>& paint);

    /// DrawPolyline's and FillPolygon's converted points (1/64 pixel), kept
    /// so that a frame allocates once.
    std::vector<tagPOINT> m_device;
};

}  // namespace ZQ_Common
