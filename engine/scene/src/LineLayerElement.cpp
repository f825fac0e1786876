#include "LineLayerElement.h"

#include <algorithm>
#include <cmath>

#include "DashRuns.h"
#include "LineBlur.h"
#include "PathClip.h"
#include "PathOffset.h"
#include "SharpCorners.h"

#include "ZQ_Common/Scene/MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRect;
using zqstyle::StyleColour;
using zqstyle::StyleProperty;

namespace {

unsigned int Pixels(double width) {
    const int w = ZQ_Common::ZQTrunc(width);
    return w < 1 ? 1u : static_cast<unsigned int>(w);
}

// The width a paint draws at, casing included.
unsigned int DrawnWidth(double width, double gap) { return Pixels(gap > 0 ? gap + 2 * width : width); }
// The same width as it is, for the renderer's sub-pixel polylines.
double ExactWidth(double width, double gap) { return gap > 0 ? gap + 2 * width : width; }

// How far beyond its centre line a line drawn `width` pixels wide may leave
// pixels: half its width, or with miter joins the whole width (the miter
// limit is 2).
int Reach(unsigned int width, ZQ_Common::CGraphics::LineJoin join) {
    const int w = static_cast<int>(width);
    return (join == ZQ_Common::CGraphics::LINE_JOIN_MITER ? w : w / 2) + 3;
}

// The reference's strips put a point `offset` pixels before and after each
// corner that turns by more than 75 degrees (where the segment is long
// enough), which keeps the stretch of a miter's interpolation near the
// corner; patterns and dashes drawn as strips follow them. A polygon's
// ring (`closed`, last point the first) has its first corner treated so too.
// The step to a new point is rounded to the tile's grid (`unitX`, `unitY`:
// the geographic size of one of its 8192 units), as the reference's is. `sx`, `sy`: the
// geographic units of a pixel.
void AddCornerPoints(const CZQPointDouble* in, size_t n, bool closed, double offset, double sx, double sy, double unitX,
                     double unitY, TileFeature::Path& out) {
    out.clear();
    if (n == 0) return;
    const auto length = [&](const CZQPointDouble& a, const CZQPointDouble& b) {
        return std::hypot((b.x - a.x) / sx, (b.y - a.y) / sy);
    };
    const auto sharp = [&](const CZQPointDouble& a, const CZQPointDouble& b, const CZQPointDouble& c) {
        const double l1 = length(a, b), l2 = length(b, c);
        if (!(l1 > 0 && l2 > 0)) return false;
        const double dot = ((b.x - a.x) / sx * (c.x - b.x) / sx + (b.y - a.y) / sy * (c.y - b.y) / sy) / (l1 * l2);
        // The cosine of half the angle between the normals.
        return std::sqrt(std::max(0.0, (1 + dot) / 2)) < 0.79335334029;  // cos 37.5°
    };
    const bool ring = closed && n > 3 && in[0].x == in[n - 1].x && in[0].y == in[n - 1].y;
    // A step of `f` of the way from a to b, on the tile's grid.
    const auto step = [&](const CZQPointDouble& a, const CZQPointDouble& b, double f) {
        const double dx = (b.x - a.x) * f, dy = (b.y - a.y) * f;
        return CZQPointDouble(unitX > 0 ? std::floor(dx / unitX + 0.5) * unitX : dx,
                              unitY > 0 ? std::floor(dy / unitY + 0.5) * unitY : dy);
    };
    const auto after = [&](const CZQPointDouble& at, const CZQPointDouble& next) {
        const double l = length(at, next);
        if (l > 2 * offset) {
            const CZQPointDouble d = step(at, next, offset / l);
            out.push_back(CZQPointDouble(at.x + d.x, at.y + d.y));
        }
    };
    out.push_back(in[0]);
    if (ring && sharp(in[n - 2], in[0], in[1])) after(in[0], in[1]);
    for (size_t i = 1; i < n; ++i) {
        const CZQPointDouble at = in[i];
        const CZQPointDouble prev = out.back();
        if (at.x == prev.x && at.y == prev.y) continue;
        const bool last = i + 1 == n;
        const CZQPointDouble* next = !last ? &in[i + 1] : ring ? &in[1] : nullptr;
        const bool turn = next && sharp(prev, at, *next);
        if (turn) {
            const double l = length(prev, at);
            if (l > 2 * offset) {
                const CZQPointDouble d = step(prev, at, offset / l);
                out.push_back(CZQPointDouble(at.x - d.x, at.y - d.y));
            }
        }
        out.push_back(at);
        if (turn && !last) after(at, *next);
    }
}

}  // namespace

void LineLayerElement::Evaluate(const zqstyle::StyleContext& c, const zqstyle::StyleFeature* f, Paint& p) {
    const double opacity = m_style->Number(StyleProperty::LineOpacity, c, f);
    const StyleColour col = m_style->Colour(StyleProperty::LineColor, c, f);
    p.width = m_style->Number(StyleProperty::LineWidth, c, f);
    p.gap = m_style->Number(StyleProperty::LineGapWidth, c, f);
    p.offset = m_style->Number(StyleProperty::LineOffset, c, f);
    p.blur = m_style->Number(StyleProperty::LineBlur, c, f);
    if (!(std::fabs(p.offset) < 1e4)) p.offset = 0;
    p.colour = col.ToZQ(opacity);
    p.opacity = opacity;
    p.grown = std::pow(2.0, c.zoom - std::floor(c.zoom));
    if (!(p.grown >= 1 && p.grown <= 2)) p.grown = 1;
    if (!m_pattern.empty()) {
        const double level = std::floor(c.zoom);
        const double atLevel = m_style->Number(StyleProperty::LineWidth, zqstyle::StyleContext(level, c.scratch), f);
        const double grown = std::pow(2.0, c.zoom - level);
        p.dashUnit = atLevel * grown;
        if (!(p.dashUnit > 0 && p.dashUnit < 1e6)) p.dashUnit = 1;
        // The reference fades each end of a dash over its dash texture's
        // gamma: half a texture of 256 levels either side, which at a
        // whole zoom (where it still blends in the pattern of the half
        // scale) is about a pixel, grown with the map between zooms.
        p.dashRamp = 255.0 / 512.0 * grown * (c.zoom == level ? 2.0 : 1.0);
        // Below zoom 4 the view, linear in degrees, places points up to a
        // pixel or more from where Web Mercator puts them; soft ends would
        // show that shift at every dash, hard ones (DashRuns) hide it.
        p.softDashes = c.zoom >= 4;
    }
    p.image = nullptr;
    if (m_style->Set(StyleProperty::LinePattern)) {
        const std::string name = m_style->Text(StyleProperty::LinePattern, c, f);
        p.image = name.empty() ? nullptr : m_scene->Sprites().Icon(name);
        if (!p.image && !name.empty() && m_missing.insert(name).second)
            m_scene->Warn("layer '" + m_style->id + "' line-pattern: '" + name +
                          "' is not in the sprite; its lines are not drawn");
        // A pattern the sprite lacks leaves the line unpainted, never in
        // line-color; in perspective a pattern is drawn in its mean colour.
        double r, g, b, a;
        if (!p.image)
            p.opacity = 0;
        else if (m_scene->Sprites().MeanColour(name, r, g, b, a))
            p.colour = StyleColour(r, g, b, a).ToZQ(opacity);
    }
    p.draw = p.opacity > 0 && (p.image ? (p.colour >> 24) != 0xFF : col.a > 0) && p.width > 0 && p.width < 1e6 &&
             p.gap >= 0 && p.gap < 1e6;
    p.drawnWidth = DrawnWidth(p.width, p.gap);
    p.offsetSet = p.offset != 0;
    p.offsetPixels = ZQ_Common::ZQTrunc(std::ceil(std::fabs(p.offset)));
    p.casing = p.gap > 0;
    p.gapPixels = Pixels(p.gap);
}

void LineLayerElement::Render(ZQ_Common::CZQMapRender* render, CZQRect*) {
    if (!m_scene) return;
    const zqstyle::StyleContext c = m_scene->Context();
    if (!DrawnInFrame(c)) return;
    if (!m_gap || m_gapFor != m_style) {
        m_gap.reset(new CasingGap(m_scene->Style(), *m_style));
        m_gapFor = m_style;
    }
    const bool perFeature = m_style->Get(StyleProperty::LineOpacity).FeatureDependent() ||
                            m_style->Get(StyleProperty::LineColor).FeatureDependent() ||
                            m_style->Get(StyleProperty::LineWidth).FeatureDependent() ||
                            m_style->Get(StyleProperty::LineGapWidth).FeatureDependent() ||
                            m_style->Get(StyleProperty::LineOffset).FeatureDependent() ||
                            m_style->Get(StyleProperty::LineBlur).FeatureDependent() ||
                            m_style->Get(StyleProperty::LinePattern).FeatureDependent();
    // line-translate, once per frame, as a geographic shift.
    Translation(StyleProperty::LineTranslate,
                m_style->Enum<StyleProperty::LineTranslateAnchor>(c) == zqstyle::StyleTranslateAnchor::Viewport, c,
                m_moveX, m_moveY, m_shift);
    // The dash pattern, in line widths, once per frame.
    m_pattern.clear();
    if (m_style->Set(StyleProperty::LineDasharray)) {
        const zqstyle::StyleValue v = m_style->Value(StyleProperty::LineDasharray, c);
        if (v.kind == zqstyle::StyleValue::Array)
            for (size_t k = 0; k < v.count && k < 16; ++k)
                if (v.items[k].kind == zqstyle::StyleValue::Number && v.items[k].number >= 0)
                    m_pattern.push_back(v.items[k].number);
        double total = 0;
        for (double d : m_pattern) total += d;
        if (total <= 0) m_pattern.clear();
        if (m_pattern.size() % 2) m_pattern.insert(m_pattern.end(), m_pattern.begin(), m_pattern.end());
    }
    // The ends and corners of solid lines, once per top-down frame (the
    // format's defaults are butt and miter); perspective lines end and join
    // round.
    m_cap = ZQ_Common::CGraphics::LINE_CAP_ROUND;
    m_join = ZQ_Common::CGraphics::LINE_JOIN_ROUND;
    if (!render->Mode3D()) {
        const zqstyle::StyleLineCap cap = m_style->Enum<StyleProperty::LineCap>(c);
        const zqstyle::StyleLineJoin join = m_style->Enum<StyleProperty::LineJoin>(c);
        m_cap = cap == zqstyle::StyleLineCap::Round    ? ZQ_Common::CGraphics::LINE_CAP_ROUND
                : cap == zqstyle::StyleLineCap::Square ? ZQ_Common::CGraphics::LINE_CAP_SQUARE
                                                       : ZQ_Common::CGraphics::LINE_CAP_BUTT;
        m_join = join == zqstyle::StyleLineJoin::Round   ? ZQ_Common::CGraphics::LINE_JOIN_ROUND
                 : join == zqstyle::StyleLineJoin::Bevel ? ZQ_Common::CGraphics::LINE_JOIN_BEVEL
                                                         : ZQ_Common::CGraphics::LINE_JOIN_MITER;
    }
    Paint paint;
    // In perspective a paint that reads the zoom is evaluated again whenever
    // a feature's local zoom differs from the last one's.
    double paintZoom = c.zoom;
    if (!perFeature) Evaluate(c, nullptr, paint);
    if (!perFeature && !paint.draw && !m_scene->Detail().Active()) return;
    TileStyleFeature& adapter = m_scene->Adapter();
    const ViewWindow& w = m_scene->Window();
    // With one width for the frame, a scroll limits the frame to the features
    // that reach into the uncovered strips, as far as DrawFeature's own test.
    const FrameCull cull = perFeature ? w.Cull()
                                      : w.Cull(Reach(DrawnWidth(paint.width, paint.gap), m_join) + m_shift +
                                               ZQ_Common::ZQTrunc(std::ceil(std::fabs(paint.offset))));
    for (size_t r = 0; r < m_refs.size(); ++r) {
        // The integer boxes hold the geographic ones: what they let through
        // lies within a few centimetres of the visible rectangle.
        if (m_features[r].empty() || !cull.Meets(m_refs[r].box)) continue;
        for (const TileFeature* f : m_features[r]) {
            zqstyle::StyleContext fc;
            if (!cull.Meets(f->box) || !FeatureContext(f->bounds, c, fc) || !Passes(*f, fc)) continue;
            if (perFeature) {
                adapter.Bind(f);
                Evaluate(fc, &adapter, paint);
            } else if (fc.zoom != paintZoom) {
                paintZoom = fc.zoom;
                Evaluate(fc, nullptr, paint);
            }
            if (!paint.draw) continue;
            DrawFeature(render, *f, m_refs[r].tile->bounds, paint);
        }
    }
}

void LineLayerElement::DrawRing(ZQ_Common::CZQMapRender* render, const TileFeature::Path& ring,
                                const ZQ_Common::CZQRectDouble& tile, unsigned int width, unsigned int drawn,
                                const Paint& p) {
    if (ring.size() < 2) return;
    m_closed.assign(ring.begin(), ring.end());
    m_closed.push_back(ring.front());
    if (!m_pattern.empty() && !m_scene->Window().Mode3D() && render->SubPixel()) {
        // With sub-pixel placement one phase round the whole ring; the tile's
        // clip leaves out the stretches beyond it. The reference counts the
        // ring's first point as reached from its last, so the pattern starts
        // as far into itself as the closing edge is long.
        size_t last = ring.size() - 1;
        while (last > 0 && ring[last].x == ring[0].x && ring[last].y == ring[0].y) --last;
        const ZQ_Common::CZQMapView* view = m_scene->Window().View();
        const double start =
            std::hypot((ring[0].x - ring[last].x) / view->ScaleX(), (ring[0].y - ring[last].y) / view->ScaleY());
        DrawDashed(render, m_closed.data(), m_closed.size(), tile, p, width, start, true);
        return;
    }
    auto outside = [&](const CZQPointDouble& q) {
        return q.x < tile.minX || q.x > tile.maxX || q.y < tile.minY || q.y > tile.maxY;
    };
    auto draw = [&](size_t first, size_t last) {
        CZQPointDouble* points = m_closed.data() + first;
        const size_t count = last - first + 1;
        if (!m_pattern.empty())
            DrawDashed(render, points, count, tile, p, width);
        else if (!m_scene->Window().Mode3D() && p.gap > 0)
            render->DrawHollowPolyline(points, static_cast<unsigned int>(count), drawn, m_gap->Pixels(p.gap, drawn),
                                       p.colour, m_cap, m_join);
        else if (!m_scene->Window().Mode3D())
            render->DrawPolyline(points, static_cast<unsigned int>(count),
                                 render->SubPixel() ? ExactWidth(p.width, p.gap) : drawn, p.colour, m_cap, m_join);
        else if (p.gap > 0)
            render->DrawPolylineBound(points, static_cast<unsigned int>(count), drawn, p.colour);
        else
            render->DrawPolyline(points, static_cast<unsigned int>(count), drawn, p.colour, m_cap, m_join);
    };
    size_t start = m_closed.size();
    for (size_t i = 1; i < m_closed.size(); ++i) {
        const bool kept = !(outside(m_closed[i - 1]) && outside(m_closed[i]));
        if (kept && start == m_closed.size()) start = i - 1;
        if (!kept && start != m_closed.size()) {
            draw(start, i - 1);
            start = m_closed.size();
        }
    }
    if (start != m_closed.size()) draw(start, m_closed.size() - 1);
}

void LineLayerElement::DrawFeature(ZQ_Common::CZQMapRender* render, const TileFeature& f,
                                   const ZQ_Common::CZQRectDouble& tile, const Paint& p) {
    const ViewWindow& w = m_scene->Window();
    const bool ring = f.type == TileFeature::Polygon;
    const unsigned int width = p.drawnWidth;
    const int moved = m_shift + p.offsetPixels;
    if (w.Covered(f.bounds, Reach(width, m_join) + moved)) return;
    // line-offset and line-translate move the paths before anything is drawn.
    const std::vector<TileFeature::Path>* parts = &f.parts;
    if (moved > 0 || p.offsetSet) {
        m_placed.resize(f.parts.size());
        for (size_t k = 0; k < f.parts.size(); ++k) {
            TileFeature::Path& out = m_placed[k];
            if (p.offset != 0)
                PathOffset::Apply(f.parts[k], p.offset, w.View()->ScaleX(), w.View()->ScaleY(), out);
            else
                out.assign(f.parts[k].begin(), f.parts[k].end());
            for (CZQPointDouble& q : out) {
                q.x += m_moveX;
                q.y += m_moveY;
            }
        }
        parts = &m_placed;
    }
    if (p.image && !w.Mode3D() && render->SubPixel()) {
        // Each tile paints its own lines within its bounds only, the image
        // starting again at each line's first point in the tile.
        const CZQPointDouble within[2] = {CZQPointDouble(tile.minX, tile.maxY), CZQPointDouble(tile.maxX, tile.minY)};
        const double scale = 1.0 / std::max(1, m_scene->Sprites().Ratio());
        const double step = StepAlong(tile);
        for (const TileFeature::Path& part : *parts) {
            m_closed.assign(part.begin(), part.end());
            if (ring && !part.empty()) m_closed.push_back(part.front());
            AddCornerPoints(m_closed.data(), m_closed.size(), ring, 15.0 * p.grown, w.View()->ScaleX(),
                            w.View()->ScaleY(), (tile.maxX - tile.minX) / 8192.0, (tile.maxY - tile.minY) / 8192.0,
                            m_dashPath);
            m_closed.swap(m_dashPath);
            render->DrawPatternPolyline(m_closed.data(), static_cast<unsigned int>(m_closed.size()), ring, p.width,
                                        *p.image, scale, std::min(1.0, p.opacity), step, within);
        }
        return;
    }
    if (p.image && !w.Mode3D()) {
        for (const TileFeature::Path& part : *parts) {
            if (!ring) {
                DrawPatterned(render, part, p, width);
                continue;
            }
            m_closed.assign(part.begin(), part.end());
            m_closed.push_back(part.front());
            DrawPatterned(render, m_closed, p, width);
        }
        return;
    }
    if (ring) {
        if (!m_pattern.empty()) {
            m_dashes.clear();
            for (double d : m_pattern) m_dashes.push_back(std::max(1, ZQ_Common::ZQTrunc(d * p.dashUnit + 0.5)));
        }
        const unsigned int drawn = p.gap > 0 && render->Mode3D() ? Pixels(p.gap) : width;
        // Top-down, rings away from the view (after a scroll: from the
        // uncovered strips) are passed over in integers; the boxes are those
        // of the unmoved parts, so the margin takes the move in.
        const bool flat = !w.Mode3D() && f.partBoxes.size() == parts->size();
        const FrameCull cull = flat ? w.Cull(Reach(width, m_join) + moved) : FrameCull();
        for (size_t k = 0; k < parts->size(); ++k) {
            if (flat && !cull.Meets(f.partBoxes[k])) continue;
            DrawRing(render, m_scene->Detail().Simplify((*parts)[k], f.bounds, m_simplified), tile, width, drawn, p);
        }
        return;
    }
    if (!m_pattern.empty()) {
        m_dashes.clear();
        for (double d : m_pattern) m_dashes.push_back(std::max(1, ZQ_Common::ZQTrunc(d * p.dashUnit + 0.5)));
        if (w.Mode3D()) {
            if (w.Scrolled()) {
                bool covered = true;
                for (const TileFeature::Path& part : *parts)
                    covered = covered && w.PathCovered(part, static_cast<int>(width) + 1);
                if (covered) return;
            }
            for (const TileFeature::Path& part : *parts) DrawDashed(render, part.data(), part.size(), tile, p, width);
            return;
        }
        // Top-down the renderer cuts each line by the uncovered strips itself,
        // the pattern running along the whole line. Lines away from the view
        // (or from the strips) are passed over in integers, by the boxes of
        // the unmoved parts, the margin taking the move in; after a scroll a
        // line whose box meets a strip is then followed segment by segment,
        // since a long line's box may meet a strip its segments all miss.
        const FrameCull cull = w.Cull(Reach(width, m_join) + moved);
        const bool boxed = f.partBoxes.size() == parts->size();
        for (size_t k = 0; k < parts->size(); ++k) {
            const TileFeature::Path& part = (*parts)[k];
            if (boxed && !cull.Meets(f.partBoxes[k])) continue;
            if (w.Scrolled() && w.PathCovered(part, Reach(width, m_join))) continue;
            DrawDashed(render, part.data(), part.size(), tile, p, width);
        }
        return;
    }
    const bool casing = p.casing;
    if (w.Mode3D()) {
        // In perspective the lines narrow with depth, and end and join round.
        const unsigned int drawn = casing ? p.gapPixels : width;
        for (const TileFeature::Path& whole : *parts) {
            // Far vertices within a picture pixel of the last kept are left out.
            const TileFeature::Path& part = m_scene->Detail().Simplify(whole, f.bounds, m_simplified);
            VisibleRunsByKeys(part, f.bounds, w, [&](const CZQPointDouble* points, size_t count) {
                if (casing)
                    render->DrawPolylineBound(const_cast<CZQPointDouble*>(points), static_cast<unsigned int>(count),
                                              drawn, p.colour);
                else
                    render->DrawPolyline(const_cast<CZQPointDouble*>(points), static_cast<unsigned int>(count), drawn,
                                         p.colour, m_cap, m_join);
            });
        }
        return;
    }
    DrawFlat(render, f, tile, *parts, moved, p, width);
}

void LineLayerElement::DrawDashed(ZQ_Common::CZQMapRender* render, const CZQPointDouble* points, size_t count,
                                  const ZQ_Common::CZQRectDouble& tile, const Paint& p, unsigned int width,
                                  double start, bool ring) {
    ZQ_Common::CZQMapView* view = m_scene->Window().View();
    // The renderer passes the list on to the drawing library, which only reads it.
    CZQPointDouble* path = const_cast<CZQPointDouble*>(points);
    if (m_scene->Window().Mode3D() || !view) {
        render->DrawDashedline(path, static_cast<int>(count), static_cast<int>(width), m_dashes.data(),
                               static_cast<int>(m_dashes.size()), nullptr, 0, p.colour, 0.0);
        return;
    }
    if (!render->SubPixel()) {
        // Whole pixels: the pattern walked in integers by the drawing library,
        // the dashes ending flat as their lengths are measured, corners
        // joined as the style says.
        render->DrawDashedPolyline(path, static_cast<unsigned int>(count), width, p.colour, m_dashes.data(),
                                   static_cast<int>(m_dashes.size()), ZQ_Common::CGraphics::LINE_CAP_BUTT, m_join);
        return;
    }
    // Sub-pixel placement: each dash cut from the path at its exact length.
    // The dashes' own ends are butt unless the style rounds them; the
    // pattern is exact, not rounded to whole pixels.
    const ZQ_Common::CGraphics::LineCap cap =
        m_cap == ZQ_Common::CGraphics::LINE_CAP_ROUND ? m_cap : ZQ_Common::CGraphics::LINE_CAP_BUTT;
    m_dashPixels.clear();
    for (double d : m_pattern) m_dashPixels.push_back(d * p.dashUnit);
    const double exact = ExactWidth(p.width, p.gap);
    if (p.softDashes && m_cap == ZQ_Common::CGraphics::LINE_CAP_BUTT &&
        m_join == ZQ_Common::CGraphics::LINE_JOIN_MITER && !(p.gap > 0)) {
        // Flat ends and mitred corners, as the reference draws its dashes:
        // one strip whose distance along runs round the corners, the dashes'
        // ends soft, each tile within its bounds.
        const CZQPointDouble within[2] = {CZQPointDouble(tile.minX, tile.maxY), CZQPointDouble(tile.maxX, tile.minY)};
        AddCornerPoints(points, count, ring, 15.0 * p.grown, view->ScaleX(), view->ScaleY(),
                        (tile.maxX - tile.minX) / 8192.0, (tile.maxY - tile.minY) / 8192.0, m_dashPath);
        render->DrawSoftDashedPolyline(m_dashPath.data(), static_cast<unsigned int>(m_dashPath.size()), ring, exact,
                                       p.colour, m_dashPixels.data(), static_cast<unsigned int>(m_dashPixels.size()),
                                       p.dashRamp, StepAlong(tile), start, within);
        return;
    }
    m_dashPath.assign(points, points + count);
    DashRuns::Cut(
        m_dashPath, m_dashPixels, view->ScaleX(), view->ScaleY(), &tile, m_dash,
        [&](const CZQPointDouble* dash, size_t n) {
            render->DrawPolyline(const_cast<CZQPointDouble*>(dash), static_cast<unsigned int>(n), exact, p.colour, cap,
                                 m_join);
        },
        StepAlong(tile), start);
}

double LineLayerElement::StepAlong(const ZQ_Common::CZQRectDouble& tile) const {
    // The reference counts the distance along a line in steps of 2 of the
    // 8192 units across a tile.
    const double across = std::fabs((tile.maxX - tile.minX) / m_scene->Window().View()->ScaleX());
    return std::isfinite(across) ? 2.0 / 8192.0 * across : 0.0;
}

void LineLayerElement::DrawPatterned(ZQ_Common::CZQMapRender* render, const TileFeature::Path& path, const Paint& p,
                                     unsigned int width) {
    ZQ_Common::CZQMapView* view = m_scene->Window().View();
    const double scale = 1.0 / std::max(1, m_scene->Sprites().Ratio());
    const double repeat = p.image->Width() * scale, across = p.image->Height() * scale;
    const double half = width / 2.0;
    double along = 0;  // pixels of the line before this segment
    for (size_t k = 1; k < path.size(); ++k) {
        const tagPOINT a = view->GpToVp(path[k - 1]), b = view->GpToVp(path[k]);
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0)) continue;
        // Along the segment and to its right on the screen.
        const double ux = dx / length, uy = dy / length, nx = -uy, ny = ux;
        CZQPointDouble quad[4] = {view->VpToGp(CZQPointDouble(a.x - nx * half, a.y - ny * half)),
                                  view->VpToGp(CZQPointDouble(b.x - nx * half, b.y - ny * half)),
                                  view->VpToGp(CZQPointDouble(b.x + nx * half, b.y + ny * half)),
                                  view->VpToGp(CZQPointDouble(a.x + nx * half, a.y + ny * half))};
        // The image's rows run along the line, centred across it, and
        // continue from the last segment where it stopped.
        const double back = std::fmod(along, repeat);
        const double ox = a.x - ux * back - nx * across / 2, oy = a.y - uy * back - ny * across / 2;
        render->PatternPolygon(quad, 4, *p.image, ox, oy, std::atan2(uy, ux), scale, std::min(1.0, p.opacity));
        along += length;
    }
}

void LineLayerElement::DrawFlat(ZQ_Common::CZQMapRender* render, const TileFeature& f,
                                const ZQ_Common::CZQRectDouble& tile, const std::vector<TileFeature::Path>& parts,
                                int moved, const Paint& p, unsigned int width) {
    const ViewWindow& w = m_scene->Window();
    // Top-down a run is one stroke with the style's ends and corners; after a
    // scroll only the runs that reach into the uncovered strips.
    // A translucent line shows the overlaps at its sharp corners once more,
    // as the reference blends them (SharpCorners).
    const bool translucent = (p.colour >> 24) != 0;
    const unsigned int gap = m_gap->Pixels(p.gap, width);
    // line-blur: strokes laid over each other, the widest first.
    LineBlur::Stroke strokes[LineBlur::kMaxStrokes];
    const size_t nStrokes = LineBlur::Strokes(width, p.blur, p.colour, strokes);
    const auto run = [&](const CZQPointDouble* points, size_t count) {
        CZQPointDouble* at = const_cast<CZQPointDouble*>(points);
        if (nStrokes == 1 && gap == 0) {
            // A plain line at the style's exact width with sub-pixel
            // placement, at its whole pixels without.
            render->DrawPolyline(at, static_cast<unsigned int>(count),
                                 render->SubPixel() ? ExactWidth(p.width, p.gap) : strokes[0].width, strokes[0].colour,
                                 m_cap, m_join);
        } else {
            for (size_t k = 0; k < nStrokes; ++k) {
                const LineBlur::Stroke& s = strokes[k];
                if (gap > 0 && gap < s.width)
                    render->DrawHollowPolyline(at, static_cast<unsigned int>(count), s.width, gap, s.colour, m_cap,
                                               m_join);
                else if (gap == 0)
                    render->DrawPolyline(at, static_cast<unsigned int>(count), s.width, s.colour, m_cap, m_join);
            }
        }
        if (!translucent || gap > 0 || nStrokes != 1) return;
        SharpCorners::Overlaps(points, count, width, m_join == ZQ_Common::CGraphics::LINE_JOIN_ROUND,
                               w.View()->ScaleX(), w.View()->ScaleY(), m_overlaps);
        for (TileFeature::Path& area : m_overlaps) {
            const unsigned int size = static_cast<unsigned int>(area.size());
            render->FillPolygon(area.data(), &size, 1, p.colour, true);
        }
    };
    // The reference draws each tile only within its bounds: a line drawn on
    // into the neighbour's buffer lies over the neighbour's own copy, which
    // the tiles' grids place a little apart (a thin line looks doubled) and
    // a translucent one darkens. Butt ends only: a cut end of another cap
    // would reach over the cut. An opaque line of 2 pixels or more goes on
    // half a pixel past the edge, where the neighbour's copy covers it: two
    // antialiased ends that only meet leave a light seam.
    // With sub-pixel placement only: whole pixels keep the device's pictures.
    const bool cut = render->SubPixel() && m_cap == ZQ_Common::CGraphics::LINE_CAP_BUTT;
    ZQ_Common::CZQRectDouble bounds = tile;
    if (!translucent && ExactWidth(p.width, p.gap) >= 2) {
        const double mx = 0.5 * std::fabs(w.View()->ScaleX()), my = 0.5 * std::fabs(w.View()->ScaleY());
        bounds = ZQ_Common::CZQRectDouble(tile.minX - mx, tile.minY - my, tile.maxX + mx, tile.maxY + my);
    }
    const auto within = [&](const CZQPointDouble* points, size_t count) {
        if (cut)
            PathClip::Runs(points, count, bounds, m_clipRun, run);
        else
            run(points, count);
    };
    ZQ_Common::CZQRectDouble strips[2];
    const int nStrips = w.Scrolled() ? w.StripRects(Reach(width, m_join), strips) : 0;
    // The same test in integers, part by part: a feature may hold hundreds of
    // short lines over its tile, most of them far from the strips (or, in a
    // full frame, outside the view). The boxes are those of the unmoved
    // parts: the margin takes the move in.
    const FrameCull cull = w.Cull(Reach(width, m_join) + moved);
    const bool boxed = f.partBoxes.size() == parts.size();
    for (size_t k = 0; k < parts.size(); ++k) {
        if (boxed && !cull.Meets(f.partBoxes[k])) continue;
        const TileFeature::Path& part = m_scene->Detail().Simplify(parts[k], f.bounds, m_simplified);
        if (nStrips > 0)
            NearRuns(part, strips, nStrips, within);
        else
            VisibleRuns(part, f.bounds, w, within);
    }
}

}  // namespace zqmap
