#include "RasterLayerElement.h"

#include <algorithm>
#include <cmath>

#include "ViewWindow.h"
#include "ZQTrunc.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using zqstyle::StyleProperty;

namespace {

/// What the paint properties do to a colour (channels 0 to 1, not premultiplied).
struct RasterPaint {
    double opacity = 1, hue = 0, saturation = 0, contrast = 0, low = 0, high = 1;
    // The hue rotation about the grey axis (r = g = b), as a matrix.
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    void Prepare() {
        const double a = hue * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
        const double k = 1.0 / 3, r = std::sqrt(k);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Rodrigues' rotation about (1, 1, 1) / sqrt(3).
                const double cross = i == j ? 0.0 : (((j - i + 3) % 3) == 1 ? -r : r);
                m[i][j] = (i == j ? c : 0.0) + s * cross + (1 - c) * k;
            }
    }
    bool Identity() const { return hue == 0 && saturation == 0 && contrast == 0 && low == 0 && high == 1; }

    void Apply(double rgb[3]) const {
        if (hue != 0) {
            const double in[3] = {rgb[0], rgb[1], rgb[2]};
            for (int i = 0; i < 3; ++i) rgb[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
        }
        if (saturation != 0) {
            // Towards the channels' mean (less) or away from it (more).
            const double mean = (rgb[0] + rgb[1] + rgb[2]) / 3;
            const double f = saturation > 0 ? 1 - 1 / (1.001 - saturation) : -saturation;
            for (int i = 0; i < 3; ++i) rgb[i] += (mean - rgb[i]) * f;
        }
        if (contrast != 0) {
            const double f = contrast > 0 ? 1 / (1 - contrast) : 1 + contrast;
            for (int i = 0; i < 3; ++i) rgb[i] = (rgb[i] - 0.5) * f + 0.5;
        }
        // The brightness range the colour is mapped into.
        for (int i = 0; i < 3; ++i) rgb[i] = std::max(0.0, std::min(1.0, low + (high - low) * rgb[i]));
    }
};

/// A channel of a premultiplied ARGB word.
inline double Channel(uint32_t p, int shift) { return static_cast<double>((p >> shift) & 0xFF); }

}  // namespace

bool RasterLayerElement::BelowMinZoom(double zoom) const {
    for (const zqstyle::StyleDocument::Source& s : m_scene->Style().Sources()) {
        if (s.name != m_style->source || s.minZoom <= 0) continue;
        // The tile zoom a frame asks for: the style's zoom rounded, plus one
        // for tiles of 256 pixels (a style's zoom counts 512-pixel tiles).
        const double z = std::floor(zoom + 0.5) + (s.tileSize <= 256 ? 1 : 0);
        return z < s.minZoom;
    }
    return false;
}

void RasterLayerElement::Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) {
    if (!m_scene) return;
    const zqstyle::StyleContext c = m_scene->Context();
    if (!DrawnAt(c)) return;
    const ViewWindow& w = m_scene->Window();
    if (w.Mode3D() || BelowMinZoom(c.zoom)) return;
    ZQ_Common::CZQMapView* view = w.View();
    RasterPaint paint;
    paint.opacity = std::max(0.0, std::min(1.0, m_style->Number(StyleProperty::RasterOpacity, c)));
    if (paint.opacity <= 0) return;
    paint.hue = m_style->Number(StyleProperty::RasterHueRotate, c);
    paint.saturation = std::max(-1.0, std::min(1.0, m_style->Number(StyleProperty::RasterSaturation, c)));
    paint.contrast = std::max(-1.0, std::min(0.999, m_style->Number(StyleProperty::RasterContrast, c)));
    paint.low = std::max(0.0, std::min(1.0, m_style->Number(StyleProperty::RasterBrightnessMin, c)));
    paint.high = std::max(0.0, std::min(1.0, m_style->Number(StyleProperty::RasterBrightnessMax, c)));
    paint.Prepare();
    const int width = static_cast<int>(view->Width()), height = static_cast<int>(view->Height());
    // Each pixel shows the picture where the exact centre puts it, as the
    // reference draws raster tiles, not where the view's whole-pixel
    // placement of the map would.
    double lagX = 0, lagY = 0;
    w.CentreLag(lagX, lagY);
    for (const DecodedTile* t : m_scene->FrameTiles(m_style->source)) {
        if (!t->image || t->image->Width() <= 0) continue;
        const ZQ_Common::CPixelBuffer& img = *t->image;
        // The tile's pixels on the screen: the box of its corners.
        int x0 = width, y0 = height, x1 = -1, y1 = -1;
        const CZQPointDouble corners[4] = {{t->bounds.minX, t->bounds.minY},
                                           {t->bounds.maxX, t->bounds.minY},
                                           {t->bounds.maxX, t->bounds.maxY},
                                           {t->bounds.minX, t->bounds.maxY}};
        for (const CZQPointDouble& g : corners) {
            const tagPOINT p = view->GpToVp(g);
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        // Two pixels of margin: the alignment below moves what a tile covers by up to one.
        x0 = std::max(x0 - 2, 0);
        y0 = std::max(y0 - 2, 0);
        x1 = std::min(x1 + 2, width - 1);
        y1 = std::min(y1 + 2, height - 1);
        if (x0 > x1 || y0 > y1) continue;
        const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
        m_block = ZQ_Common::CPixelBuffer(bw, bh, 0xFF000000);
        const int iw = img.Width(), ih = img.Height();
        const uint32_t* src = img.Data();
        const int stride = img.Stride() / 4;
        auto picture = [&](double sx, double sy, double& u, double& v) {
            const CZQPointDouble g = view->VpToGp(CZQPointDouble(sx, sy));
            u = (WebMercator::LonToTileX(g.x, t->id.z) - t->id.x) * iw - 0.5;
            v = (WebMercator::LatToTileY(g.y, t->id.z) - t->id.y) * ih - 0.5;
        };
        bool any = false;
        for (int y = 0; y < bh; ++y) {
            uint32_t* out = m_block.Data() + static_cast<size_t>(y) * (m_block.Stride() / 4);
            for (int x = 0; x < bw; ++x) {
                // Picture coordinates of the pixel's centre (picture pixels' centres are whole).
                double u, v;
                picture(x0 + x + 0.5 + lagX, y0 + y + 0.5 + lagY, u, v);
                // A pixel whose centre lies on a seam belongs to the tile to
                // its left and to the one below it, as in the reference.
                if (u <= -0.5 || v < -0.5 || u > iw - 0.5 || v >= ih - 0.5) continue;
                const int ua = std::max(0, std::min(iw - 1, ZQ_Common::ZQTrunc(std::floor(u))));
                const int va = std::max(0, std::min(ih - 1, ZQ_Common::ZQTrunc(std::floor(v))));
                const int ub = std::min(iw - 1, ua + 1), vb = std::min(ih - 1, va + 1);
                const double fu = std::max(0.0, std::min(1.0, u - ua)), fv = std::max(0.0, std::min(1.0, v - va));
                const uint32_t p00 = src[va * stride + ua], p10 = src[va * stride + ub];
                const uint32_t p01 = src[vb * stride + ua], p11 = src[vb * stride + ub];
                double ch[4];
                for (int k = 0; k < 4; ++k) {
                    const int shift = 24 - 8 * k;  // alpha, red, green, blue
                    ch[k] = (Channel(p00, shift) * (1 - fu) + Channel(p10, shift) * fu) * (1 - fv) +
                            (Channel(p01, shift) * (1 - fu) + Channel(p11, shift) * fu) * fv;
                }
                const double alpha = ch[0] / 255;
                if (alpha <= 0) continue;
                double rgb[3] = {ch[1] / 255, ch[2] / 255, ch[3] / 255};
                if (!paint.Identity()) {
                    for (double& v : rgb) v = std::min(1.0, v / alpha);
                    paint.Apply(rgb);
                    for (double& v : rgb) v *= alpha;
                }
                const double a = alpha * paint.opacity;
                auto byte = [](double v) {
                    return static_cast<uint32_t>(ZQ_Common::ZQTrunc(std::max(0.0, std::min(255.0, v * 255 + 0.5))));
                };
                out[x] = byte(a) << 24 | byte(rgb[0] * paint.opacity) << 16 | byte(rgb[1] * paint.opacity) << 8 |
                         byte(rgb[2] * paint.opacity);
                any = true;
            }
        }
        if (!any) continue;
        // Placed by its centre: DrawImageCenter puts the left edge w / 2
        // before it. A quarter pixel in, the point converts back to that
        // pixel whether the conversion truncates or rounds.
        const int px = x0 + bw / 2, py = y0 + bh / 2;
        CZQPointDouble at = view->VpToGp(CZQPointDouble(px + 0.25, py + 0.25));
        const tagPOINT back = view->GpToVp(at);
        if (back.x != px || back.y != py)
            at = view->VpToGp(CZQPointDouble(px + 0.25 + (px - back.x), py + 0.25 + (py - back.y)));
        render->DrawImageCenter(at, &m_block, nullptr);
    }
}

}  // namespace zqmap
