// The sky above a perspective picture and the haze over its far ground.
#pragma once

#include "MapLayerElement.h"
#include "PixelBuffer.h"
#include "ZQ_Common/Style/StyleColour.h"
#include "ZQ_Common/Style/StyleDocument.h"

namespace zqmap {

/// A perspective picture ends at the renderer's top cut row: above it the
/// ground would be a smear of lines a few pixels high, and above the
/// horizon there is no ground at all. This element, drawn last in every
/// perspective frame, paints one image over the top of the picture: the
/// sky from the first row down to the top cut row, shading from
/// `sky-color` to `horizon-color`, and below it the farthest ground blended
/// into `haze-color` over `haze-height` rows, fading to nothing. The image
/// is anchored by its bottom centre on a ground point of the flat screen
/// (the only points the perspective renderer anchors images at) that lands
/// at or below the haze's last row, found through the view's inverse
/// projection; it is built once and kept while size and colours stay. A
/// perspective renderer's offset (the lift a camera gives the picture)
/// moves the top cut row with the picture, and the sky still starts at the
/// screen's first row.
/// Top-down frames are left alone.
///
/// The colours come from the style document's root object "sky" (a style
/// property of zqmap's own; each may be a zoom function):
///
///     "sky": {"sky-color": "#A8CDEB", "horizon-color": "#DCE7EF",
///             "haze-color": "#DCE7EF", "haze-height": 40}
///
/// Missing ones take the day defaults above, or the night ones (sky
/// #0B1119, horizon and haze #2B3544) when the style's background is dark.
class HorizonElement : public MapLayerElement {
public:
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

    /// What a style loader declares so that the "sky" members are compiled.
    static void Declare(zqstyle::StyleDocument::Options& options);

    /// The colours of one frame.
    struct Colours {
        zqstyle::StyleColour sky, horizon, haze;
        double hazeHeight = 40;
    };
    /// The style's sky at the scene's frame zoom, defaults filled in.
    static Colours Of(const MapScene& scene);

    /// The opacity of picture row `row` of the image (1 over the sky, fading
    /// through the haze, 0 below) and its colour.
    static void RowOf(const Colours& k, int cut, int row, zqstyle::StyleColour& colour, double& opacity);

private:
    void Build(const Colours& k, int cut, int width, int height);

    ZQ_Common::CPixelBuffer m_image;
    /// What m_image was built for.
    Colours m_built;
    int m_builtCut = -1;
};

}  // namespace zqmap
