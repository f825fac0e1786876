#include "FillLayerElement.h"

#include <algorithm>
#include <cmath>

#include "ZQ_Common/Scene/MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRect;
using zqstyle::StyleColour;
using zqstyle::StyleProperty;

namespace {

/// The closed path cut to the rectangle (Sutherland–Hodgman, one side at a
/// time). The rectangle is convex, so an even-odd path with its holes joined
/// in stays an even-odd path of the same area inside it.
TileFeature::Path Cut(const TileFeature::Path& path, const ZQ_Common::CZQRectDouble& r) {
    TileFeature::Path in = path, out;
    for (int side = 0; side < 4 && !in.empty(); ++side) {
        auto inside = [&](const CZQPointDouble& p) {
            return side == 0 ? p.x >= r.minX : side == 1 ? p.x <= r.maxX : side == 2 ? p.y >= r.minY : p.y <= r.maxY;
        };
        auto cross = [&](const CZQPointDouble& a, const CZQPointDouble& b) {
            const double edge = side == 0 ? r.minX : side == 1 ? r.maxX : side == 2 ? r.minY : r.maxY;
            const bool vertical = side < 2;
            const double t = vertical ? (edge - a.x) / (b.x - a.x) : (edge - a.y) / (b.y - a.y);
            return vertical ? CZQPointDouble(edge, a.y + t * (b.y - a.y)) : CZQPointDouble(a.x + t * (b.x - a.x), edge);
        };
        out.clear();
        for (size_t i = 0; i < in.size(); ++i) {
            const CZQPointDouble& a = in[i];
            const CZQPointDouble& b = in[(i + 1) % in.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cross(a, b));
        }
        in.swap(out);
    }
    return in;
}

/// The segment cut to the rectangle (Liang–Barsky); false when none of it lies inside.
bool ClipToRect(CZQPointDouble& a, CZQPointDouble& b, const ZQ_Common::CZQRectDouble& r) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.minX, r.maxX - a.x, a.y - r.minY, r.maxY - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const CZQPointDouble from = a;
    if (t1 < 1) b = CZQPointDouble(from.x + t1 * dx, from.y + t1 * dy);
    if (t0 > 0) a = CZQPointDouble(from.x + t0 * dx, from.y + t0 * dy);
    return true;
}

}  // namespace

void FillLayerElement::Bind(MapScene& scene, const zqstyle::StyleLayer& layer) {
    StyleLayerElement::Bind(scene, layer);
    m_cut.clear();
    const zqstyle::StyleContext c = scene.ContextAt(14);
    const zqstyle::StyleExpression& colour = layer.Get(StyleProperty::FillColor);
    const bool translucent = layer.Set(StyleProperty::FillPattern) || layer.Set(StyleProperty::FillOpacity) ||
                             colour.FeatureDependent() || colour.ZoomDependent() ||
                             layer.Colour(StyleProperty::FillColor, c).a < 1;
    // A pattern of the layer's own the sprite lacks is named at once (one
    // that depends on the feature when a feature names it).
    const zqstyle::StyleExpression& pattern = layer.Get(StyleProperty::FillPattern);
    if (layer.Set(StyleProperty::FillPattern) && !pattern.FeatureDependent() && !pattern.ZoomDependent()) {
        const std::string name = layer.Text(StyleProperty::FillPattern, c);
        double r, g, b, a;
        if (!name.empty() && !scene.Sprites().MeanColour(name, r, g, b, a)) MissingPattern(name);
    }
    if (!translucent) return;
    m_cut.resize(m_refs.size());
    for (size_t r = 0; r < m_refs.size(); ++r) {
        for (const TileFeature* f : m_features[r]) {
            std::vector<TileFeature::Path> paths;
            for (const TileFeature::Path& p : f->fills) {
                TileFeature::Path cut = Cut(p, m_refs[r].tile->bounds);
                if (cut.size() >= 3) paths.push_back(std::move(cut));
            }
            m_cut[r].push_back(std::move(paths));
        }
    }
}

void FillLayerElement::MissingPattern(const std::string& name) {
    if (!m_missing.insert(name).second) return;
    m_scene->Warn("layer '" + m_style->id + "' fill-pattern: '" + name +
                  "' is not in the sprite; its areas are not drawn");
}

void FillLayerElement::Render(ZQ_Common::CZQMapRender* render, CZQRect*) {
    if (!m_scene) return;
    const zqstyle::StyleContext c = m_scene->Context();
    if (!DrawnInFrame(c)) return;
    const zqstyle::StyleExpression& colour = m_style->Get(StyleProperty::FillColor);
    const zqstyle::StyleExpression& opacity = m_style->Get(StyleProperty::FillOpacity);
    const zqstyle::StyleLayer& style = *m_style;
    // fill-antialias false fills whole pixels and leaves the outline out as well.
    const bool antialias = m_style->Boolean(StyleProperty::FillAntialias, c);
    const bool ownOutline = m_style->Set(StyleProperty::FillOutlineColor) && antialias;
    // With sub-pixel placement an opaque antialiased area is filled at the
    // pixels whose middles it holds and its outline (in the fill's colour
    // when the style gives none) shades its edges, as the reference draws
    // it: areas that touch then meet without a light seam between them. (A
    // translucent one keeps its edges shaded by area: the reference's
    // outline of the fill's colour shows only beside the layer's fills.)
    const bool sharpEdges = antialias && render->SubPixel() && !m_scene->Window().Mode3D();
    bool sharp = false;
    const zqstyle::StyleExpression& outline = m_style->Get(StyleProperty::FillOutlineColor);
    const bool patterned = m_style->Set(StyleProperty::FillPattern);
    const zqstyle::StyleExpression& pattern = m_style->Get(StyleProperty::FillPattern);
    const bool perFeature = (patterned && pattern.FeatureDependent()) || colour.FeatureDependent() ||
                            opacity.FeatureDependent() || (ownOutline && outline.FeatureDependent());
    TileStyleFeature& adapter = m_scene->Adapter();
    // A pattern is tiled in place of the colour.
    ZQ_Common::CPixelBuffer* image = nullptr;
    double patternOpacity = 1;
    auto evaluate = [&](const zqstyle::StyleContext& at, const zqstyle::StyleFeature* f, unsigned long& fill,
                        unsigned long& line, bool& draw, bool& stroke) {
        const double a = style.Number(StyleProperty::FillOpacity, at, f);
        StyleColour col = style.Colour(StyleProperty::FillColor, at, f);
        image = nullptr;
        patternOpacity = a;
        bool missing = false;
        if (patterned) {
            const std::string name = style.Text(StyleProperty::FillPattern, at, f);
            if (!name.empty()) {
                image = m_scene->Sprites().Icon(name);
                if (image) {
                    col = StyleColour(0, 0, 0, 1);
                } else {
                    // An image the sprite lacks leaves the area unpainted, never in fill-color.
                    missing = true;
                    MissingPattern(name);
                }
            }
        }
        draw = a > 0 && col.a > 0 && !missing && (!image || (image->Width() > 0 && image->Height() > 0));
        fill = col.ToZQ(a);
        // Without a colour of its own the outline is the fill's.
        line = ownOutline ? outline.Colour(at, f, col).ToZQ(a) : fill;
        // An outline of its own colour shows even round an invisible fill.
        sharp = sharpEdges && !image && (fill >> 24) == 0;
        stroke = (ownOutline || sharp) && !missing && a > 0 && (line >> 24) != 0xFF;
    };
    // Where the pattern lies this frame, worked out once per image size.
    int laidWidth = 0, laidHeight = 0;
    double laidX = 0, laidY = 0, laidAngle = 0, laidGrow = 1;
    const double patternScale = 1.0 / std::max(1, m_scene->Sprites().Ratio());
    unsigned long fill = 0, line = 0;
    bool draw = true, stroke = false;
    double paintZoom = c.zoom;
    if (!perFeature) evaluate(c, nullptr, fill, line, draw, stroke);
    if (!perFeature && !draw && !stroke && !m_scene->Detail().Active()) return;
    const ViewWindow& w = m_scene->Window();
    // fill-translate, pixels of the flat picture, as a geographic offset.
    double moveX = 0, moveY = 0;
    int reach = 1;  // pixels around the box a drawn area may reach
    int shift = 0;
    Translation(StyleProperty::FillTranslate,
                m_style->Enum<StyleProperty::FillTranslateAnchor>(c) == zqstyle::StyleTranslateAnchor::Viewport, c,
                moveX, moveY, shift);
    reach += shift;
    const bool moved = moveX != 0 || moveY != 0;
    // After a scroll, only the features that reach into the uncovered strips
    // (as far as the Covered test below: the box plus its reach).
    const FrameCull cull = w.Cull(moved ? reach : 1);
    for (size_t r = 0; r < m_refs.size(); ++r) {
        // The integer boxes hold the geographic ones: what they let through
        // lies within a few centimetres of the visible rectangle.
        if (m_features[r].empty() || !cull.Meets(m_refs[r].box)) continue;
        for (size_t k = 0; k < m_features[r].size(); ++k) {
            const TileFeature* f = m_features[r][k];
            if (!cull.Meets(f->box)) continue;
            if (!w.Mode3D()) {
                const CZQRect box = w.PixelBox(f->bounds, 1);
                // Under a pixel across (the box holds the one-pixel margin).
                if (box.right - box.left < 3 && box.bottom - box.top < 3) continue;
                if (w.Covered(moved ? w.PixelBox(f->bounds, reach) : box)) continue;
            }
            zqstyle::StyleContext fc;
            if (!FeatureContext(f->bounds, c, fc) || !Passes(*f, fc)) continue;
            if (perFeature) {
                adapter.Bind(f);
                evaluate(fc, &adapter, fill, line, draw, stroke);
            } else if (fc.zoom != paintZoom) {
                paintZoom = fc.zoom;
                evaluate(fc, nullptr, fill, line, draw, stroke);
            }
            if (!draw && !stroke) continue;
            // Top-down, the rings away from the view (after a scroll: from
            // the uncovered strips) are passed over in integers.
            const bool boxed = !w.Mode3D() && m_cut.empty() && f->fillBoxes.size() == f->fills.size();
            size_t ringIndex = 0;
            for (const TileFeature::Path& whole : m_cut.empty() || !draw ? f->fills : m_cut[r][k]) {
                if (!draw) break;
                if (boxed && !cull.Meets(f->fillBoxes[ringIndex++])) continue;
                // Far vertices left out (the ring's own closing edge stays).
                const TileFeature::Path* ring = &m_scene->Detail().Simplify(whole, f->bounds, m_simplified);
                if (moved) {
                    m_moved.assign(ring->begin(), ring->end());
                    for (CZQPointDouble& p : m_moved) {
                        p.x += moveX;
                        p.y += moveY;
                    }
                    ring = &m_moved;
                }
                if (!image) {
                    const unsigned int size = static_cast<unsigned int>(ring->size());
                    render->FillPolygon(const_cast<CZQPointDouble*>(ring->data()), &size, 1, fill, antialias && !sharp);
                    continue;
                }
                if (image->Width() != laidWidth || image->Height() != laidHeight) {
                    laidWidth = image->Width();
                    laidHeight = image->Height();
                    PatternPlacement(ZQ_Common::ZQTrunc(laidWidth * patternScale),
                                     ZQ_Common::ZQTrunc(laidHeight * patternScale), laidX, laidY, laidAngle, laidGrow);
                }
                render->PatternPolygon(const_cast<CZQPointDouble*>(ring->data()),
                                       static_cast<unsigned int>(ring->size()), *image, laidX, laidY, laidAngle,
                                       patternScale * laidGrow, patternOpacity, antialias);
            }
            if (stroke) m_outlines.push_back(Outline{f, r, line});
        }
    }
    DrawOutlines(render, moveX, moveY);
}

void FillLayerElement::DrawOutlines(ZQ_Common::CZQMapRender* render, double moveX, double moveY) {
    // Over every area of the layer, as the outline pass follows the fill
    // pass: a neighbour's fill never covers an outline. A one-pixel outline
    // lights the pixels its edges run through, as the reference's lines of
    // one pixel do: top-down each vertex moves to the middle of its pixel.
    const ViewWindow& w = m_scene->Window();
    ZQ_Common::CZQMapView* view = w.View();
    const bool snap = !w.Mode3D();
    // The view's pixels to degrees is affine top-down; its inverse takes a
    // point to its pixel.
    const CZQPointDouble o = view->VpToGp(CZQPointDouble(0, 0));
    const CZQPointDouble ex = view->VpToGp(CZQPointDouble(1, 0)), ey = view->VpToGp(CZQPointDouble(0, 1));
    const double ax = ex.x - o.x, ay = ex.y - o.y, bx = ey.x - o.x, by = ey.y - o.y;
    const double det = ax * by - ay * bx;
    // To the view's pixels and back.
    const auto toPixel = [&](const CZQPointDouble& g, double& px, double& py) {
        const double dx = g.x - o.x, dy = g.y - o.y;
        px = (dx * by - dy * bx) / det;
        py = (ax * dy - ay * dx) / det;
    };
    const auto toGeo = [&](double px, double py) {
        return CZQPointDouble(o.x + ax * px + bx * py, o.y + ay * px + by * py);
    };
    unsigned long colour = 0;
    // The colour faded as far as an edge lies from the middles of its
    // pixels (1 - smoothstep of the distance, as the reference's lines do).
    const auto faded = [&](double d) {
        const double keep = 1 - d * d * (3 - 2 * d);
        const unsigned long alpha = 255 - (colour >> 24);
        const unsigned long left = static_cast<unsigned long>(ZQ_Common::ZQTrunc(alpha * keep + 0.5));
        return ((255 - left) << 24) | (colour & 0xFFFFFF);
    };
    // With sub-pixel placement every edge is a line of its own in its own
    // fade, lighting the pixels it passes along its longer axis from the one
    // after its first up to its last: of two edges meeting at a corner, the
    // one ending there lights its pixel, as of the reference's lines of one
    // pixel mostly the one ending there does.
    const bool edges = snap && det != 0 && render->SubPixel();
    // Sub-pixel placement draws the map where the view's exact centre puts
    // it, the view's own pixels lagging behind by a fraction.
    double lagX = 0, lagY = 0;
    if (edges) w.CentreLag(lagX, lagY);
    const auto flushEdges = [&]() {
        for (size_t k = 1; k < m_run.size(); ++k) {
            double ax, ay, bx, by;
            toPixel(CZQPointDouble(m_run[k - 1].x + moveX, m_run[k - 1].y + moveY), ax, ay);
            toPixel(CZQPointDouble(m_run[k].x + moveX, m_run[k].y + moveY), bx, by);
            ax -= lagX;
            bx -= lagX;
            ay -= lagY;
            by -= lagY;
            const double ux = bx - ax, uy = by - ay, len = std::sqrt(ux * ux + uy * uy);
            if (!(len > 0)) continue;
            const double sx = std::floor(ax) + 0.5, sy = std::floor(ay) + 0.5;
            const double ex = std::floor(bx) + 0.5, ey = std::floor(by) + 0.5;
            const double span = std::max(std::fabs(ex - sx), std::fabs(ey - sy));
            // Within one pixel an edge lights nothing of its own.
            if (!(span > 0)) continue;
            // Half a pixel along the longer axis, on the line through the middles.
            const double vx = (ex - sx) / span / 2, vy = (ey - sy) / span / 2;
            const CZQPointDouble from(sx + vx, sy + vy), to(ex + vx, ey + vy);
            // How far the moved edge's middle lies across the edge.
            const double mx = (sx + ex - ax - bx) / 2, my = (sy + ey - ay - by) / 2;
            const double d = std::min(1.0, std::fabs(ux * my - uy * mx) / len);
            CZQPointDouble line[2] = {toGeo(from.x + lagX, from.y + lagY), toGeo(to.x + lagX, to.y + lagY)};
            render->DrawPolyline(line, 2, 1, faded(d), ZQ_Common::CGraphics::LINE_CAP_BUTT,
                                 ZQ_Common::CGraphics::LINE_JOIN_MITER);
        }
        m_run.clear();
    };
    const auto flush = [&]() {
        if (m_run.size() < 2) {
            m_run.clear();
            return;
        }
        if (edges) {
            flushEdges();
            return;
        }
        unsigned long drawn = colour;
        if (snap && det != 0) {
            // The run's pixels fade as far as its edges lie from their
            // middles (1 - smoothstep of the distance, as the reference's
            // lines do), on the average along the run.
            double sum = 0, length = 0, lx = 0, ly = 0, sx = 0, sy = 0;
            for (size_t k = 0; k < m_run.size(); ++k) {
                CZQPointDouble& q = m_run[k];
                q.x += moveX;
                q.y += moveY;
                double px, py;
                toPixel(q, px, py);
                const double cx = std::floor(px) + 0.5, cy = std::floor(py) + 0.5;
                if (k > 0) {
                    const double ux = px - lx, uy = py - ly, len = std::sqrt(ux * ux + uy * uy);
                    if (len > 0) {
                        // How far the moved edge's middle lies across the edge.
                        const double mx = (cx + sx - px - lx) / 2, my = (cy + sy - py - ly) / 2;
                        sum += std::fabs(ux * my - uy * mx);
                        length += len;
                    }
                }
                lx = px;
                ly = py;
                sx = cx;
                sy = cy;
                q = toGeo(cx, cy);
            }
            drawn = faded(length > 0 ? std::min(1.0, sum / length) : 0);
        } else {
            for (CZQPointDouble& q : m_run) {
                q.x += moveX;
                q.y += moveY;
            }
        }
        render->DrawPolyline(m_run.data(), static_cast<unsigned int>(m_run.size()), 1, drawn,
                             ZQ_Common::CGraphics::LINE_CAP_BUTT, ZQ_Common::CGraphics::LINE_JOIN_MITER);
        m_run.clear();
    };
    for (const Outline& ol : m_outlines) {
        colour = ol.colour;
        // Only the tile's own stretch of each ring: the buffer's belongs to
        // the neighbour, and the cut along the buffer's edge is no outline.
        const ZQ_Common::CZQRectDouble& tile = m_refs[ol.ref].tile->bounds;
        for (const TileFeature::Path& part : ol.feature->parts) {
            size_t n = part.size();
            if (n > 2 && part[n - 1].x == part[0].x && part[n - 1].y == part[0].y) --n;  // closed: the first again
            if (n < 2) continue;
            bool inside = true;
            for (size_t k = 0; k < n && inside; ++k)
                inside = part[k].x >= tile.minX && part[k].x <= tile.maxX && part[k].y >= tile.minY &&
                         part[k].y <= tile.maxY;
            if (inside && n > 2 && edges) {
                m_run.assign(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(n));
                m_run.push_back(part[0]);
                flush();
                continue;
            }
            if (inside && n > 2) {
                // Round from the middle of the first edge back to it: the
                // ends meet flush, every corner is joined.
                const CZQPointDouble mid((part[0].x + part[1].x) / 2, (part[0].y + part[1].y) / 2);
                m_run.push_back(mid);
                for (size_t k = 1; k < n; ++k) m_run.push_back(part[k]);
                m_run.push_back(part[0]);
                m_run.push_back(mid);
                flush();
                continue;
            }
            for (size_t k = 0; k < n; ++k) {
                const CZQPointDouble& a0 = part[k];
                const CZQPointDouble& b0 = part[(k + 1) % n];
                if (n == 2 && k == 1) break;
                CZQPointDouble a = a0, b = b0;
                if ((a.x == b.x && a.y == b.y) || !ClipToRect(a, b, tile)) {
                    flush();
                    continue;
                }
                const bool joined = !m_run.empty() && m_run.back().x == a.x && m_run.back().y == a.y;
                if (!joined) {
                    flush();
                    m_run.push_back(a);
                }
                m_run.push_back(b);
                if (b.x != b0.x || b.y != b0.y) flush();
            }
            flush();
        }
    }
    m_outlines.clear();
}

}  // namespace zqmap
