#include "CircleLayerElement.h"

#include <algorithm>
#include <cmath>

#include "ZQ_Common/Scene/MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using zqstyle::StyleColour;
using zqstyle::StyleProperty;

namespace {

const double kPi = 3.14159265358979323846;

// 0 up to `from`, 1 from `to` on, smooth between (to > from).
double Step(double from, double to, double x) {
    const double t = std::min(1.0, std::max(0.0, (x - from) / (to - from)));
    return t * t * (3 - 2 * t);
}

/// Half-open as the tiles share their edges: a point on an edge is drawn once.
bool InTile(const ZQ_Common::CZQRectDouble& b, const CZQPointDouble& p) {
    return p.x >= b.minX && p.x < b.maxX && p.y > b.minY && p.y <= b.maxY;
}

}  // namespace

void CircleLayerElement::Annulus(ZQ_Common::CZQMapRender* render, const CZQPointDouble& at, double inner, double outer,
                                 int sides, unsigned long colour) {
    const ZQ_Common::CZQMapView* view = m_scene->Window().View();
    const double sx = view->ScaleX(), sy = view->ScaleY();
    m_ring.clear();
    // The outer circle, and the inner one the other way round from the same
    // angle: filled even-odd, the inner disc stays open.
    for (int k = 0; k < sides; ++k) {
        const double t = 2 * kPi * k / sides;
        m_ring.emplace_back(at.x + outer * std::cos(t) * sx, at.y + outer * std::sin(t) * sy);
    }
    if (inner > 0) {
        m_ring.push_back(m_ring.front());
        for (int k = sides; k >= 0; --k) {
            const double t = 2 * kPi * k / sides;
            m_ring.emplace_back(at.x + inner * std::cos(t) * sx, at.y + inner * std::sin(t) * sy);
        }
    }
    render->Polygon(m_ring.data(), static_cast<unsigned int>(m_ring.size()), colour);
}

void CircleLayerElement::Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) {
    if (!m_scene) return;
    const zqstyle::StyleContext frame = m_scene->Context();
    if (!DrawnInFrame(frame)) return;
    const ViewWindow& w = m_scene->Window();
    TileStyleFeature& adapter = m_scene->Adapter();
    double moveX = 0, moveY = 0;
    int shift = 0;
    Translation(StyleProperty::CircleTranslate,
                m_style->Enum<StyleProperty::CircleTranslateAnchor>(frame) == zqstyle::StyleTranslateAnchor::Viewport,
                frame, moveX, moveY, shift);
    for (size_t r = 0; r < m_refs.size(); ++r) {
        if (m_features[r].empty() || !w.Intersects(m_refs[r].bounds)) continue;
        const ZQ_Common::CZQRectDouble& tile = m_refs[r].tile->bounds;
        for (const TileFeature* f : m_features[r]) {
            zqstyle::StyleContext c;
            if (!w.Intersects(f->bounds) || !FeatureContext(f->bounds, frame, c) || !Passes(*f, c)) continue;
            adapter.Bind(f);
            const double radius = m_style->Number(StyleProperty::CircleRadius, c, &adapter);
            const double opacity = m_style->Number(StyleProperty::CircleOpacity, c, &adapter);
            double stroke = m_style->Number(StyleProperty::CircleStrokeWidth, c, &adapter);
            const double strokeOpacity = m_style->Number(StyleProperty::CircleStrokeOpacity, c, &adapter);
            const double blur = std::min(100.0, std::max(0.0, m_style->Number(StyleProperty::CircleBlur, c, &adapter)));
            if (!(radius >= 0 && radius < 1000) || !(stroke >= 0 && stroke < 1000)) continue;
            if (!(strokeOpacity > 0)) stroke = 0;
            const double outer = radius + stroke;
            if (!(outer > 0) || !(opacity > 0)) continue;
            const int margin = ZQ_Common::ZQTrunc(outer) + 1 + shift;
            if (w.Covered(f->bounds, margin)) continue;
            const StyleColour fill = m_style->Colour(StyleProperty::CircleColor, c, &adapter);
            const StyleColour line = m_style->Colour(StyleProperty::CircleStrokeColor, c, &adapter);
            // Round enough that no flat side shows: a side of at most about two pixels.
            const int sides = std::max(16, std::min(256, ZQ_Common::ZQTrunc(std::ceil(kPi * outer))));
            // The rings to fill: the disc and the stroke outside it; with a
            // blur of more than a pixel, rings of a pixel or so across the
            // band where the circle fades out over `blur` of its outer
            // radius (and the fill turns into the stroke over as much),
            // each in the mix at its middle.
            const double band = blur * outer;
            m_radii.assign({0.0, outer});
            if (stroke > 0 && radius > 0) m_radii.push_back(radius);
            if (band > 1) {
                const double from = std::max(0.0, std::min(outer - band, stroke > 0 ? radius - band : outer));
                const int steps = std::min(48, std::max(1, ZQ_Common::ZQTrunc(std::ceil(outer - from))));
                for (int k = 0; k < steps; ++k) m_radii.push_back(from + (outer - from) * k / steps);
            }
            std::sort(m_radii.begin(), m_radii.end());
            m_radii.erase(std::unique(m_radii.begin(), m_radii.end()), m_radii.end());
            // The colour `d` pixels from the centre: fill and stroke mixed as
            // premultiplied colours, times what is left of the opacity.
            auto colourAt = [&](double d) {
                const double mix = stroke <= 0 ? 0.0
                                   : band > 1  ? Step(radius - band, radius, d)
                                               : (d > radius ? 1.0 : 0.0);
                const double fade = band > 1 ? 1 - Step(outer - band, outer, d) : 1.0;
                const double af = fill.a * opacity * (1 - mix), as = line.a * strokeOpacity * opacity * mix;
                const double alpha = (af + as) * fade;
                if (!(alpha > 0)) return 0xFF000000ul;
                const double sum = af + as;
                const StyleColour c((fill.r * af + line.r * as) / sum, (fill.g * af + line.g * as) / sum,
                                    (fill.b * af + line.b * as) / sum, std::min(1.0, alpha));
                return c.ToZQ();
            };
            for (const TileFeature::Path& p : f->parts) {
                for (size_t v = 0; v < p.size(); ++v) {
                    // A ring's closing point is its first.
                    if (v > 0 && v + 1 == p.size() && p.size() > 2 && p[v].x == p[0].x && p[v].y == p[0].y) break;
                    // A point in the tile's buffer belongs to its neighbour,
                    // which draws it: drawn here too, a translucent circle
                    // would show twice as dark.
                    if (!InTile(tile, p[v])) continue;
                    const CZQPointDouble at(p[v].x + moveX, p[v].y + moveY);
                    for (size_t k = 1; k < m_radii.size(); ++k) {
                        const unsigned long colour = colourAt((m_radii[k - 1] + m_radii[k]) / 2);
                        if ((colour >> 24) == 0xFF) continue;
                        Annulus(render, at, m_radii[k - 1], m_radii[k], sides, colour);
                    }
                }
            }
        }
    }
}

}  // namespace zqmap
