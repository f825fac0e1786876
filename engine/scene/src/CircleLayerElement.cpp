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
    // The outer circle, and the inner one the other way round: filled with
    // the nonzero rule, the inner disc stays open.
    for (int k = 0; k < sides; ++k) {
        const double t = 2 * kPi * k / sides;
        m_ring.emplace_back(at.x + outer * std::cos(t) * sx, at.y + outer * std::sin(t) * sy);
    }
    unsigned int sizes[2] = {static_cast<unsigned int>(sides), 0};
    if (inner > 0) {
        for (int k = sides; k > 0; --k) {
            const double t = 2 * kPi * k / sides;
            m_ring.emplace_back(at.x + inner * std::cos(t) * sx, at.y + inner * std::sin(t) * sy);
        }
        sizes[1] = static_cast<unsigned int>(sides);
    }
    render->FillPolygon(m_ring.data(), sizes, inner > 0 ? 2 : 1, colour, true);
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
            auto premultipliedAt = [&](double d) {
                const double mix = stroke <= 0 ? 0.0
                                   : band > 1  ? Step(radius - band, radius, d)
                                               : (d > radius ? 1.0 : 0.0);
                const double fade = band > 1 ? 1 - Step(outer - band, outer, d) : 1.0;
                const double af = fill.a * opacity * (1 - mix) * fade,
                             as = line.a * strokeOpacity * opacity * mix * fade;
                return StyleColour(fill.r * af + line.r * as, fill.g * af + line.g * as, fill.b * af + line.b * as,
                                   std::min(1.0, af + as));
            };
            auto colourAt = [&](double d) {
                const StyleColour p = premultipliedAt(d);
                if (!(p.a > 0)) return 0xFF000000ul;
                return StyleColour(p.r / p.a, p.g / p.a, p.b / p.a, p.a).ToZQ();
            };
            // With sub-pixel placement the edges of an unblurred circle fade
            // out over the pixel inside them, as the style specification's
            // renderers draw them: filled by area, each edge lies half a
            // pixel in. Whole pixels keep the device's radii.
            const double inset = band > 1 || !render->SubPixel() ? 0.0 : 0.5;
            const auto edge = [&](double r) { return r > 0 ? std::max(0.0, r - inset) : r; };
            for (const TileFeature::Path& p : f->parts) {
                for (size_t v = 0; v < p.size(); ++v) {
                    // A ring's closing point is its first.
                    if (v > 0 && v + 1 == p.size() && p.size() > 2 && p[v].x == p[0].x && p[v].y == p[0].y) break;
                    // A point in the tile's buffer belongs to its neighbour,
                    // which draws it: drawn here too, a translucent circle
                    // would show twice as dark.
                    if (!InTile(tile, p[v])) continue;
                    const CZQPointDouble at(p[v].x + moveX, p[v].y + moveY);
                    if (band > 1) {
                        // Blurred: discs from the outermost in, each the colour
                        // that over the ones outside it makes its ring's (over
                        // an opaque one, its ring's own), so that across every
                        // edge the colour passes from one ring's to the next,
                        // with no seam where rings meet.
                        StyleColour under(0, 0, 0, 0);
                        for (size_t k = m_radii.size() - 1; k >= 1; --k) {
                            const StyleColour want = premultipliedAt((m_radii[k - 1] + m_radii[k]) / 2);
                            const double a = under.a < 1 - 1e-9
                                                 ? std::min(1.0, std::max(0.0, (want.a - under.a) / (1 - under.a)))
                                                 : 1.0;
                            const auto part = [&](double w, double u) {
                                return std::min(255 * a, std::max(0.0, w - (1 - a) * u));
                            };
                            const StyleColour disc(part(want.r, under.r), part(want.g, under.g), part(want.b, under.b),
                                                   a);
                            under = StyleColour(disc.r + (1 - a) * under.r, disc.g + (1 - a) * under.g,
                                                disc.b + (1 - a) * under.b, a + (1 - a) * under.a);
                            if (a > 0)
                                Annulus(render, at, 0, m_radii[k], sides,
                                        StyleColour(disc.r / a, disc.g / a, disc.b / a, a).ToZQ());
                        }
                        continue;
                    }
                    for (size_t k = 1; k < m_radii.size(); ++k) {
                        const unsigned long colour = colourAt((m_radii[k - 1] + m_radii[k]) / 2);
                        if ((colour >> 24) == 0xFF) continue;
                        Annulus(render, at, edge(m_radii[k - 1]), edge(m_radii[k]), sides, colour);
                    }
                }
            }
        }
    }
}

}  // namespace zqmap
