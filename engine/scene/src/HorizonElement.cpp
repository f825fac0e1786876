#include "HorizonElement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "DistanceDetail.h"
#include "ZQ_Common/Scene/MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using zqstyle::StyleColour;

namespace {

const char* const kSkyColour = "sky.sky-color";
const char* const kHorizonColour = "sky.horizon-color";
const char* const kHazeColour = "sky.haze-color";
const char* const kHazeHeight = "sky.haze-height";

StyleColour Plain(unsigned long rgb) { return StyleColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

void HorizonElement::Declare(zqstyle::StyleDocument::Options& options) {
    using zqstyle::StyleProperty;
    options.rootCustom.emplace_back(kSkyColour, StyleProperty::Colour);
    options.rootCustom.emplace_back(kHorizonColour, StyleProperty::Colour);
    options.rootCustom.emplace_back(kHazeColour, StyleProperty::Colour);
    options.rootCustom.emplace_back(kHazeHeight, StyleProperty::Number);
}

HorizonElement::Colours HorizonElement::Of(const MapScene& scene) {
    const zqstyle::StyleContext c = scene.Context();
    const StyleColour ground = Plain(scene.Background(c));
    // Night when the background is dark (luma below a third).
    const bool night = 0.299 * ground.r + 0.587 * ground.g + 0.114 * ground.b < 85;
    Colours k;
    k.sky = night ? Plain(0x0B1119) : Plain(0xA8CDEB);
    k.horizon = night ? Plain(0x2B3544) : Plain(0xDCE7EF);
    const zqstyle::StyleDocument& style = scene.Style();
    if (const zqstyle::StyleExpression* e = style.Root(kSkyColour)) k.sky = e->Colour(c, nullptr, k.sky);
    if (const zqstyle::StyleExpression* e = style.Root(kHorizonColour)) k.horizon = e->Colour(c, nullptr, k.horizon);
    k.haze = k.horizon;
    if (const zqstyle::StyleExpression* e = style.Root(kHazeColour)) k.haze = e->Colour(c, nullptr, k.haze);
    if (const zqstyle::StyleExpression* e = style.Root(kHazeHeight)) k.hazeHeight = e->Number(c, nullptr, 40);
    if (!(k.hazeHeight >= 0)) k.hazeHeight = 0;
    k.hazeHeight = std::min(k.hazeHeight, 4096.0);
    return k;
}

void HorizonElement::RowOf(const Colours& k, int cut, int row, StyleColour& colour, double& opacity) {
    if (row < cut) {
        colour = k.sky.Mix(k.horizon, cut > 1 ? static_cast<double>(row) / (cut - 1) : 1.0);
        opacity = 1;
    } else if (row < cut + k.hazeHeight) {
        colour = k.haze;
        opacity = 0.8 * (1.0 - (row - cut + 0.5) / k.hazeHeight);
    } else {
        colour = k.haze;
        opacity = 0;
    }
}

void HorizonElement::Build(const Colours& k, int cut, int width, int height) {
    if (m_image.Width() == width && m_image.Height() == height && m_builtCut == cut && m_built.sky == k.sky &&
        m_built.horizon == k.horizon && m_built.haze == k.haze && m_built.hazeHeight == k.hazeHeight)
        return;
    m_image = ZQ_Common::CPixelBuffer(width, height, 0xFF000000);
    uint32_t* data = m_image.Data();
    const size_t stride = static_cast<size_t>(m_image.Stride()) / sizeof(uint32_t);
    for (int y = 0; y < height; ++y) {
        StyleColour c;
        double opacity;
        RowOf(k, cut, y, c, opacity);
        // Premultiplied ARGB, as the buffer keeps it.
        const double a = std::max(0.0, std::min(1.0, opacity * c.a));
        const auto channel = [a](double v) {
            return static_cast<uint32_t>(ZQ_Common::ZQTrunc(std::max(0.0, std::min(255.0, v)) * a + 0.5));
        };
        const uint32_t pixel = static_cast<uint32_t>(ZQ_Common::ZQTrunc(a * 255 + 0.5)) << 24 | channel(c.r) << 16 |
                               channel(c.g) << 8 | channel(c.b);
        std::fill(data + y * stride, data + y * stride + width, pixel);
    }
    m_built = k;
    m_builtCut = cut;
}

void HorizonElement::Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) {
    if (!m_scene || !Visible() || !render->Mode3D()) return;
    ZQ_Common::CZQMapView* view = render->MapView();
    const int w = static_cast<int>(view->Width()), h = static_cast<int>(view->Height());
    if (w <= 0 || h <= 2) return;
    const Colours k = Of(*m_scene);
    // The sky reaches down to the top cut row, or to the horizon where that
    // is lower (a low tilt on a tall screen): no ground is seen above it.
    const double horizon = view->Horizon3D();
    if (std::isnan(horizon)) return;
    // (The constant is copied first: std::max takes references, and a
    // reference to the class constant needs a definition a Debug build lacks.)
    const int topCut = DistanceDetail::kTopCutRow;
    const int cut =
        std::max(topCut, ZQ_Common::ZQTrunc(std::min(std::floor(horizon) + 2.0, static_cast<double>(h - 1))));
    const int last = cut + ZQ_Common::ZQTrunc(std::ceil(k.hazeHeight));
    // A flat-screen point whose picture row is at or below the haze's last
    // row (and on the flat screen, where the renderer anchors images).
    CZQPointDouble flat;
    if (!view->View3DTo2D(CZQPointDouble(w / 2, std::min(last, h - 1)), flat)) return;
    const double fy = std::max(2.0, std::min(static_cast<double>(h - 2), std::floor(flat.y)));
    const CZQPointDouble at = view->VpToGp(CZQPointDouble(w / 2, fy));
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
    const tagPOINT onFlat = view->GpToVp(at);
    if (onFlat.x < 0 || onFlat.x >= w || onFlat.y < 0 || onFlat.y > h - 1) return;
    const tagPOINT anchor = view->View2DTo3D(onFlat);
    if (anchor.y < 0 || anchor.y > 4 * h) return;
    // The renderer's offset moves the picture (a camera lifts it so that
    // its ground reaches the last row): the sky, in screen rows, reaches
    // down to the moved cut row, and up to the screen's top.
    const int lift = std::max(-h, std::min(h, static_cast<int>(render->Offset().y)));
    if (anchor.y + lift < 0) return;
    // Bottom centre at the anchor: screen rows 0 … anchor.y + lift, and
    // wide enough both ways.
    const int half = std::max<int>(anchor.x, w - anchor.x) + 1;
    if (half > 4 * w) return;
    Build(k, cut + lift, 2 * half + 1, anchor.y + lift + 1);
    CZQPointDouble a = at;
    render->DrawImageBottomCenter(a, &m_image, nullptr);
}

}  // namespace zqmap
