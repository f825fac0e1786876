// The fixed map scene whose drawing calls the frame digest tool records.
#pragma once

#include "DisplayElementBase.h"
#include "PixelBuffer.h"
#include "RecordingGraphics.h"
#include "ZQFont.h"
#include "ZQPointDouble.h"

namespace zqdigest {

/// One display element that draws a fixed scene through every drawing
/// operation of the renderer: polylines segment by segment and as one
/// stroke, casings, clipped segments,
/// polygons (one crossing the screen edges, one concave, one far below the
/// screen so perspective cuts it), text rectangles in wide, UTF-8 and
/// zero-terminated forms, images at their four anchors and as a block,
/// dashes, and labels and images along paths.
///
/// A map object draws into surfaces of its own, so at the start of every
/// Render the element binds the renderer it is given to the recording
/// surface; the map object binds its own surface again before the next frame.
/// Geometry is laid out in screen-sized pixel steps around a fixed
/// geographic origin with fractional offsets, so that truncation toward
/// zero, the cutters and the perspective projection all see awkward values.
class DigestScene : public ZQ_Common::CZQDisplayElementBase {
public:
    /// origin: the geographic point the scene is laid around; pixel: the
    /// geographic size of one scene step.
    DigestScene(zqtest::RecordingGraphics* recorder, ZQ_Common::CZQPointDouble origin, double pixel);

    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

private:
    /// The geographic point px scene steps right of and py steps below the origin.
    ZQ_Common::CZQPointDouble At(double px, double py) const;

    void DrawRoads(ZQ_Common::CZQMapRender* render);
    void DrawAreas(ZQ_Common::CZQMapRender* render);
    void DrawLabels(ZQ_Common::CZQMapRender* render);
    void DrawSymbols(ZQ_Common::CZQMapRender* render);
    void DrawDashesAndPaths(ZQ_Common::CZQMapRender* render);

    zqtest::RecordingGraphics* m_recorder;
    ZQ_Common::CZQPointDouble m_origin;
    double m_pixel;
    ZQ_Common::CPixelBuffer m_icon;
    ZQ_Common::CPixelBuffer m_arrow;
    ZQ_Common::CZQFont m_font;
};

}  // namespace zqdigest
