// The drawing interface through which display elements paint the map.
#pragma once

#include <cstdint>
#include <string>

#include "AlignType.h"
#include "Graphics.h"
#include "PixelBuffer.h"
#include "ZQFont.h"
#include "ZQMapExport.h"
#include "ZQPlatform.h"
#include "ZQPointDouble.h"
#include "ZQRect.h"

namespace ZQ_Common {

class CZQMapView;

/// Elements hand the renderer geographic points; it converts each through
/// the view (GpToVp), adds its pixel offset and draws on its surface.
/// CZQMapRender2D draws top-down and, after a scroll, only into the strips
/// the scroll uncovered; CZQMapRender3D draws the tilted perspective view.
///
/// Partial redraw (top-down only): m_cutType says which strips are exposed.
///   bit 1: dx < 0, strip along the right edge, from m_cutX rightwards;
///   bit 2: dx ≥ 0, strip along the left edge, up to m_cutX;
///   bit 4: dy ≥ 0, strip along the top edge, down to m_cutY;
///   bit 8: dy < 0, strip along the bottom edge, from m_cutY downwards.
/// 0 means draw everything.
///
/// The renderer owns nothing and takes no lock; the map object calls it
/// under its own lock during a frame. While no surface is bound (before
/// Graphics, or after the map object's ReleaseBuffer unbound it) every
/// drawing operation, ClearColor and DrawImage included, does nothing.
class ZQ_MAP_API CZQMapRender {
public:
    CZQMapRender(unsigned int width, unsigned int height, CZQMapView* view);
    CZQMapRender(const CZQMapRender& other);
    CZQMapRender& operator=(const CZQMapRender& other);
    virtual ~CZQMapRender();

    /// Dashed polyline through count geographic points; the dash parameters
    /// (width, dashes, dash count, gap colours, gap colour count) go to
    /// CGraphics::DrawDashedline unchanged; phase is where the pattern starts.
    virtual void DrawDashedline(CZQPointDouble* points, int count, int width, int* dashes, int dashCount,
                                int* gapColours, int gapColourCount, unsigned long colour, double phase) = 0;
    /// One dashed segment, drawn only where it meets clip (surface pixels,
    /// never null).
    virtual void DrawDashedline(CZQPointDouble from, CZQPointDouble to, int width, int* dashes, int dashCount,
                                int* gapColours, int gapColourCount, unsigned long colour, double phase,
                                CZQRect* clip) = 0;
    /// Open polyline drawn as a casing; in top-down identical to Polyline.
    virtual void PolylineBound(CZQPointDouble* points, unsigned int count, unsigned int width,
                               unsigned long colour) = 0;
    /// Open polyline through count geographic points, `width` pixels wide
    /// (fractions included; 0 or less draws nothing), stroked as one path
    /// with its ends and corners drawn as cap and join say. The top-down
    /// renderer converts the points once and, with SubPixel on, hands them
    /// in 1/64 pixel (GpToVpFixed) to CGraphics::DrawPolylineFixed at the
    /// exact width; off (the default), as the whole pixels GpToVp gives to
    /// CGraphics::DrawPolyline at the width truncated (at least 1); after a scroll once per
    /// uncovered strip, clipped to it, so a piece that a strip's edge cuts
    /// ends there without a cap. The perspective renderer projects the points
    /// once and hands each piece above the bottom row to
    /// CGraphics::DrawTaperedPolyline with the width (truncated to whole
    /// pixels, at least 1) at each point's depth (ends and corners round, as
    /// its segments always were). The base body draws Polyline at that width.
    virtual void DrawPolyline(CZQPointDouble* points, unsigned int count, double width, unsigned long colour,
                              CGraphics::LineCap cap, CGraphics::LineJoin join);
    /// Dashed open polyline through count geographic points: dashes,
    /// dashCount (pixels, alternately drawn and gap) as
    /// CGraphics::DrawDashedPolyline takes them, the pattern starting at the
    /// first point, each dash ending with cap and bending with join. The
    /// top-down renderer converts the points once and hands them to
    /// CGraphics::DrawDashedPolyline; after a scroll once per uncovered
    /// strip, clipped to it, the pattern running along the whole polyline so
    /// that the strips meet the picture they border. The base body, which the
    /// perspective renderer keeps, draws DrawDashedline from phase 0 (flat
    /// ends, its own corners).
    virtual void DrawDashedPolyline(CZQPointDouble* points, unsigned int count, unsigned int width,
                                    unsigned long colour, int* dashes, int dashCount, CGraphics::LineCap cap,
                                    CGraphics::LineJoin join);
    /// DrawPolyline's form for a casing: what PolylineBound draws, stroked as
    /// DrawPolyline strokes. The perspective renderer draws it as its
    /// DrawPolyline does, two pixels wider at every depth and crisp, as its
    /// LineBound segments are; the base body draws PolylineBound.
    virtual void DrawPolylineBound(CZQPointDouble* points, unsigned int count, unsigned int width,
                                   unsigned long colour);
    /// DrawPolyline less a band `gap` pixels wide along its centre (a casing
    /// either side of a road, without the road); the top-down renderer hands
    /// it to CGraphics::DrawPolylineFixed with the gap, as DrawPolyline hands
    /// its lines on. The base body, which the perspective renderer keeps, draws
    /// DrawPolyline whole: there the road above covers the gap.
    virtual void DrawHollowPolyline(CZQPointDouble* points, unsigned int count, unsigned int width, unsigned int gap,
                                    unsigned long colour, CGraphics::LineCap cap, CGraphics::LineJoin join);
    /// One segment, drawn only where it meets clip (never null).
    virtual void Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width, unsigned long colour,
                      CZQRect* clip) = 0;
    /// One segment. Polyline draws through this form.
    virtual void Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                      unsigned long colour) = 0;
    /// Filled polygon, closed from the last point to the first.
    virtual void Polygon(CZQPointDouble* points, unsigned int count, unsigned long colour) = 0;
    /// Filled polygon of ringCount closed rings (ring k holds the next
    /// ringSizes[k] of the points), with the nonzero winding rule the tiles'
    /// rings follow (holes wound against their outer ring stay open).
    /// `antialias` false fills the pixels at least half covered and no
    /// others. The top-down renderer converts the points to 1/64 pixel
    /// (GpToVpFixed with SubPixel on, the whole pixels of GpToVp off) and
    /// hands them to CGraphics::FillPolygonFixed (vertices on pixel corners
    /// at whole pixels), after a scroll once per uncovered strip, clipped to
    /// it; the perspective renderer projects every ring's points in
    /// integers, cuts the rings at the bottom row and hands them on the same
    /// way. The base body joins the rings into one at the first ring's
    /// first point and fills it with Polygon (even-odd, antialiased), which
    /// for rings wound as tiles wind them fills the same area.
    virtual void FillPolygon(CZQPointDouble* points, const unsigned int* ringSizes, unsigned int ringCount,
                             unsigned long colour, bool antialias);
    /// Filled polygon with `image` repeated across it in place of a colour
    /// (a texture): the image's pixel (0, 0) at view pixel (originX, originY)
    /// (the offset is added as to every point), its rows along `angle`
    /// (radians, clockwise), each of its pixels `scale` view pixels across,
    /// at `opacity`; as CGraphics::PatternPolygon draws it. The top-down
    /// renderer fills only the uncovered strips after a scroll, the pieces
    /// meeting seamlessly since they share the origin; with SubPixel on it
    /// places the points in 1/64 pixel (CGraphics::PatternPolygonFixed) and
    /// `antialias` false paints only the pixels whose middles lie inside.
    /// The base body, which the perspective renderer keeps, fills the
    /// polygon in the image's mean colour: in a tilted view a texture reads
    /// as its tint.
    virtual void PatternPolygon(CZQPointDouble* points, unsigned int count, const CPixelBuffer& image, double originX,
                                double originY, double angle, double scale, double opacity, bool antialias = true);
    /// A line (`ring`: a polygon's ring) `width` pixels wide painted with `image` laid along it, as
    /// CGraphics::DrawPatternPolylineFixed paints it: the image repeating
    /// along the line from its first point, each image pixel `scale` view
    /// pixels across, at `opacity`, the distance along counted in whole
    /// `step`s of view pixels when step is positive. When `within` is not null only the
    /// pixels whose centres lie in the box between its two geographic
    /// corners are painted (a tile draws its own lines only). Top-down with
    /// SubPixel on; the base body, which the perspective renderer and whole
    /// pixels keep, draws nothing.
    virtual void DrawPatternPolyline(CZQPointDouble* points, unsigned int count, bool ring, double width,
                                     const CPixelBuffer& image, double scale, double opacity, double step,
                                     const CZQPointDouble* within);
    /// A line `width` pixels wide in `colour` cut into dashes as
    /// CGraphics::DrawSoftDashedPolylineFixed cuts it (the lengths, the
    /// start, the ramp and the step in view pixels), within the box of
    /// `within` as DrawPatternPolyline. Top-down with SubPixel on; the base
    /// body draws nothing.
    virtual void DrawSoftDashedPolyline(CZQPointDouble* points, unsigned int count, bool ring, double width,
                                        unsigned long colour, const double* dashes, unsigned int dashCount, double ramp,
                                        double step, double start, const CZQPointDouble* within);
    /// Image with the middle of its bottom row at `at`; null source = whole image.
    virtual void DrawImageBottomCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) = 0;
    /// Image with the middle of its right column at `at`; null source = whole image.
    virtual void DrawImageRightCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) = 0;
    /// Image centred on `at`, limited to clip when clip is not null; the
    /// visible part lands on the pixels the unclipped image would cover, and
    /// the caller's source rectangle is only read. Null source = whole image.
    virtual void DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source, CZQRect* clip) = 0;
    /// Image centred on `at`; null source = whole image.
    virtual void DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) = 0;
    /// Label along the polyline; spacing and the continuation value go to
    /// CGraphics::DrawTextAlongLine unchanged.
    virtual void DrawTextAlongLine(CZQFont* font, const std::wstring& text, CZQPointDouble* points, unsigned int count,
                                   unsigned int spacing, unsigned int position) = 0;
    /// Image repeated along the polyline; the six values go to
    /// CGraphics::DrawImageAlongLine unchanged (the last is the continuation).
    virtual void DrawImageAlongLine(CZQPointDouble* points, unsigned int count, CPixelBuffer* image,
                                    unsigned int spacing, unsigned int turn, unsigned int offset,
                                    unsigned int transparency, unsigned int reserved, unsigned int position) = 0;
    /// The scroll of the frame about to be drawn. The base body only sets
    /// MoveDirection() to (0, 0); the top-down renderer sets its cut lines.
    virtual void SetCutType(int dx, int dy);

    void Graphics(CGraphics* graphics);
    /// Fills the whole surface.
    void ClearColor(unsigned long colour);
    /// Sub-pixel placement, off by default. Off, DrawPolyline,
    /// DrawHollowPolyline and FillPolygon place every point on the whole
    /// pixel GpToVp gives and draw lines at whole widths (truncated, at least
    /// 1), the device's pictures at its cost. On, the top-down renderer
    /// places them to 1/64 pixel (GpToVpFixed) and strokes a DrawPolyline at
    /// its exact width; display elements may read SubPixel to draw their own
    /// shapes exactly (a circle's edges half a pixel in). The view's
    /// SubPixel, which the camera follows, is the host's to set with it.
    void SetSubPixel(bool on);
    bool SubPixel() const;
    /// Sets the view's perspective mode.
    void Mode3D(bool on);
    bool Mode3D();
    CZQMapView* MapView();
    /// Pixel offset added to every converted point and every text rectangle.
    void SetOffset(int x, int y);
    /// The offset SetOffset set ((0, 0) until then).
    tagPOINT Offset() const;
    /// The scroll of the current frame as the top-down SetCutType received it.
    tagPOINT MoveDirection();
    /// Image block at a surface rectangle; neither offset nor cut applies.
    void DrawImage(CZQRect* dest, CPixelBuffer* image, CZQRect* source);
    /// Open polyline, one call of the plain Line per consecutive pair.
    void Polyline(CZQPointDouble* points, unsigned int count, unsigned int width, unsigned long colour);

    /// Text in a screen rectangle. The caller's rect is moved in place by the
    /// offset (so it stays moved after the call; unbound, nothing happens,
    /// the move included); after a scroll, text
    /// outside the exposed strips on both axes is skipped, a rectangle that
    /// only touches a cut line from the kept side counting as outside.
    void DrawTextW(CZQRect& rect, const std::wstring& text, CZQFont* font, AlignType align);
    /// Narrow text, decoded as UTF-8.
    void DrawTextW(CZQRect& rect, const std::string& text, CZQFont* font, AlignType align);
    /// Zero-terminated multibyte text, decoded as UTF-8.
    void DrawTextW(CZQRect& rect, char* text, CZQFont* font, AlignType align);
    /// Zero-terminated wide text.
    void DrawTextW(CZQRect& rect, wchar_t* text, CZQFont* font, AlignType align);

protected:
    tagPOINT m_moveDirection;
    CGraphics* m_graphics;
    CZQMapView* m_mapView;
    int32_t m_maxX;
    int32_t m_maxY;
    int8_t m_cutType;
    int32_t m_cutX;
    int32_t m_cutY;
    int32_t m_offsetX;
    int32_t m_offsetY;
    bool m_subPixel = false;
};

}  // namespace ZQ_Common
