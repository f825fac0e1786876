#include "PatternStroke.h"

#include <algorithm>
#include <cmath>

#include "ZQTrunc.h"

namespace ZQ_Common {
namespace Draw2DInternal {

namespace {

// Twice the signed area of (a, b, p): positive when p lies to the right of
// a -> b on a surface whose y axis points down.
double Edge(double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Whether an edge of a triangle wound with positive area owns the pixel
// centres that lie exactly on it (top and left edges do), so that two
// triangles sharing the edge paint such a pixel once.
bool OwnsBorder(double ax, double ay, double bx, double by) { return (ay == by && bx < ax) || by < ay; }

int Floor(double v) { return ZQTrunc(std::floor(v)); }

}  // namespace

void PatternStroke::Draw(const double* x, const double* y, unsigned int count, bool ring, double halfWidth,
                         const Image& image, double scale, double opacity, double step,
                         const SpanBlender::Target& target) {
    if (!(scale > 0) || image.width <= 0 || image.height <= 0 || !image.data) return;
    m_image = &image;
    m_scale = scale;
    m_dashes.clear();
    Strip(x, y, count, ring, halfWidth, opacity, step, 0, target);
}

void PatternStroke::DrawDashes(const double* x, const double* y, unsigned int count, bool ring, double halfWidth,
                               const double* dashes, unsigned int dashCount, double ramp, uint32_t colour,
                               double opacity, double step, double start, const SpanBlender::Target& target) {
    if (!dashes || dashCount < 2 || dashCount % 2 || (colour >> 24) == 0) return;
    m_period = 0;
    for (unsigned int k = 0; k < dashCount; ++k) {
        if (!(dashes[k] >= 0 && dashes[k] < 1e9)) return;
        m_period += dashes[k];
    }
    if (!(m_period > 0)) return;
    m_dashes.assign(dashes, dashes + dashCount);
    m_ramp = ramp > 0 && ramp < 1e6 ? ramp : 0;
    m_colour = colour;
    m_image = nullptr;
    Strip(x, y, count, ring, halfWidth, opacity, step, start > 0 && start < 1e12 ? start : 0, target);
}

void PatternStroke::Strip(const double* x, const double* y, unsigned int count, bool closedRing, double halfWidth,
                          double opacity, double step, double start, const SpanBlender::Target& target) {
    if (!x || !y || count < 2 || !(halfWidth > 0) || !(opacity > 0)) return;
    m_target = &target;
    // The coverage ramp's outer half pixel lies beyond the half width.
    m_outset = halfWidth + 0.5;
    m_opacity = static_cast<uint32_t>(ZQTrunc(std::min(1.0, opacity) * 256.0 + 0.5));
    // The distance along the line at each point; repeated points add nothing.
    m_along.assign(count, start);
    for (unsigned int i = 1; i < count; ++i) {
        const double dx = x[i] - x[i - 1], dy = y[i] - y[i - 1];
        m_along[i] = m_along[i - 1] + std::sqrt(dx * dx + dy * dy);
    }
    if (step > 0)
        for (double& d : m_along) d = std::floor(d / step) * step;
    // The strip's pairs of corners: one pair at each end (a flat end), one
    // at a mitred corner, two at a sharper one, whose second pair turns the
    // strip over (its sides swap), as the reference builds its strips.
    m_pairs.clear();
    unsigned int last = 0;  // the last point kept
    double px = 0, py = 0;  // the last segment's normal
    bool started = false;
    // A ring (its last point its first) is mitred at its first point too:
    // the normal of its last segment leads into the first.
    const bool ring = closedRing && count > 3 && x[0] == x[count - 1] && y[0] == y[count - 1];
    double rx = 0, ry = 0;  // a ring's last segment's normal
    if (ring)
        for (unsigned int k = count - 1; k > 0; --k) {
            const double dx = x[count - 1] - x[k - 1], dy = y[count - 1] - y[k - 1];
            const double length = std::sqrt(dx * dx + dy * dy);
            if (length > 0) {
                rx = -dy / length;
                ry = dx / length;
                break;
            }
        }
    const bool closed = ring && (rx != 0 || ry != 0);
    for (unsigned int i = 1; i <= count; ++i) {
        double nx = closed ? rx : px, ny = closed ? ry : py;
        if (i < count) {
            const double dx = x[i] - x[last], dy = y[i] - y[last];
            const double length = std::sqrt(dx * dx + dy * dy);
            if (!(length > 0)) continue;
            // The normal: to the right of travel on the y-down surface.
            nx = -dy / length;
            ny = dx / length;
        } else if (closed) {
            // The ring's last point joins its first segment.
            for (unsigned int k = 1; k < count; ++k) {
                const double dx = x[k] - x[0], dy = y[k] - y[0];
                const double length = std::sqrt(dx * dx + dy * dy);
                if (length > 0) {
                    nx = -dy / length;
                    ny = dx / length;
                    break;
                }
            }
        }
        if (!started && !closed) {
            m_pairs.push_back(Pair{x[last], y[last], nx, ny, m_along[last]});
        } else if (i == count && !closed) {
            m_pairs.push_back(Pair{x[last], y[last], px, py, m_along[last]});
        } else {
            if (!started) {
                px = rx;
                py = ry;
            }
            Join(x[last], y[last], px, py, nx, ny, m_along[last]);
        }
        started = true;
        if (i == count) break;
        px = nx;
        py = ny;
        last = i;
    }
    // Corners: the extrusion's side across = -1, the other side +1, as the
    // image's first row lies on the right of travel.
    const double o = m_outset;
    for (size_t k = 1; k < m_pairs.size(); ++k) {
        const Pair& p = m_pairs[k - 1];
        const Pair& q = m_pairs[k];
        const Corner a{p.x + p.ex * o, p.y + p.ey * o, p.along, -1.0};
        const Corner b{p.x - p.ex * o, p.y - p.ey * o, p.along, 1.0};
        const Corner c{q.x + q.ex * o, q.y + q.ey * o, q.along, -1.0};
        const Corner d{q.x - q.ex * o, q.y - q.ey * o, q.along, 1.0};
        Triangle(a, b, c);
        Triangle(b, c, d);
    }
}

void PatternStroke::Join(double x, double y, double px, double py, double nx, double ny, double along) {
    const double sx = px + nx, sy = py + ny;
    const double s = std::sqrt(sx * sx + sy * sy);
    const double jx = s > 0 ? sx / s : nx, jy = s > 0 ? sy / s : ny;
    const double cosHalf = jx * nx + jy * ny;
    const double miter = cosHalf != 0 ? 1 / cosHalf : 1e9;
    if (miter <= 2) {
        m_pairs.push_back(Pair{x, y, jx * miter, jy * miter, along});
        return;
    }
    double fx, fy;
    if (miter > 100) {
        fx = -nx;
        fy = -ny;
    } else {
        const double dir = px * ny - py * nx > 0 ? -1 : 1;
        const double ddx = px - nx, ddy = py - ny;
        const double bevel = miter * s / std::sqrt(ddx * ddx + ddy * ddy);
        fx = -jy * bevel * dir;
        fy = jx * bevel * dir;
    }
    m_pairs.push_back(Pair{x, y, fx, fy, along});
    m_pairs.push_back(Pair{x, y, -fx, -fy, along});
}

void PatternStroke::Triangle(const Corner& a0, const Corner& b0, const Corner& c0) {
    const Corner* a = &a0;
    const Corner* b = &b0;
    const Corner* c = &c0;
    double area = Edge(a->x, a->y, b->x, b->y, c->x, c->y);
    if (area == 0 || !std::isfinite(area)) return;
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    const SpanBlender::Target& t = *m_target;
    const int left = std::max<int>(t.clipLeft, Floor(std::min({a->x, b->x, c->x}) - 0.5));
    const int right = std::min<int>(t.clipRight, Floor(std::max({a->x, b->x, c->x}) + 0.5));
    const int top = std::max<int>(t.clipTop, Floor(std::min({a->y, b->y, c->y}) - 0.5));
    const int bottom = std::min<int>(t.clipBottom, Floor(std::max({a->y, b->y, c->y}) + 0.5));
    if (left > right || top > bottom) return;
    const bool ownA = OwnsBorder(b->x, b->y, c->x, c->y), ownB = OwnsBorder(c->x, c->y, a->x, a->y),
               ownC = OwnsBorder(a->x, a->y, b->x, b->y);
    const double repeat = m_image ? m_image->width * m_scale : 1, tall = m_image ? m_image->height * m_scale : 1;
    for (int py = top; py <= bottom; ++py) {
        uint32_t* row = reinterpret_cast<uint32_t*>(t.data + static_cast<int64_t>(py) * t.stride);
        const double cy = py + 0.5;
        for (int px = left; px <= right; ++px) {
            const double cx = px + 0.5;
            // Barycentric weights of a, b and c.
            const double wa = Edge(b->x, b->y, c->x, c->y, cx, cy), wb = Edge(c->x, c->y, a->x, a->y, cx, cy),
                         wc = Edge(a->x, a->y, b->x, b->y, cx, cy);
            if (wa < 0 || wb < 0 || wc < 0) continue;
            if ((wa == 0 && !ownA) || (wb == 0 && !ownB) || (wc == 0 && !ownC)) continue;
            const double along = (wa * a->along + wb * b->along + wc * c->along) / area;
            const double across = (wa * a->across + wb * b->across + wc * c->across) / area;
            double cover = std::min(1.0, std::max(0.0, m_outset - std::fabs(across) * m_outset));
            if (!(cover > 0)) continue;
            uint32_t s;
            if (m_image) {
                // The image's place: its columns repeat along, its middle row
                // on the centre line; in image pixels.
                const double u = (along / repeat - std::floor(along / repeat)) * m_image->width;
                const double v = (0.5 + across * m_outset / tall) * m_image->height;
                s = Sample(u, v);
            } else {
                s = m_colour;
                cover *= DashCover(along);
            }
            if (s == 0 || !(cover > 0)) continue;
            const uint32_t k = static_cast<uint32_t>(ZQTrunc(cover * static_cast<double>(m_opacity) + 0.5));
            uint32_t& dst = row[px];
            const uint32_t sa = (((s >> 24) & 0xFF) * k + 128) >> 8;
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t sc = (((s >> shift) & 0xFF) * k + 128) >> 8;
                const uint32_t dc = (dst >> shift) & 0xFF;
                out |= std::min<uint32_t>(255, sc + (dc * (255 - sa) + 127) / 255) << shift;
            }
            dst = out;
        }
    }
}

double PatternStroke::DashCover(double along) const {
    // The signed distance to the nearest end of a dash (inside a dash
    // positive), through a smooth step `m_ramp` pixels either side of it.
    const double at = along - std::floor(along / m_period) * m_period;
    double from = 0, distance = 0;
    for (size_t k = 0; k < m_dashes.size(); ++k) {
        const double to = from + m_dashes[k];
        if (at <= to || k + 1 == m_dashes.size()) {
            const double d = std::min(at - from, to - at);
            distance = k % 2 == 0 ? d : -d;
            break;
        }
        from = to;
    }
    if (!(m_ramp > 0)) return distance >= 0 ? 1.0 : 0.0;
    const double t = std::min(1.0, std::max(0.0, (distance + m_ramp) / (2 * m_ramp)));
    return t * t * (3 - 2 * t);
}

uint32_t PatternStroke::Sample(double u, double v) const {
    const Image& im = *m_image;
    // Texel centres at half pixels; columns wrap round, and one row beyond
    // each edge repeats the opposite edge's row (the image tiles along the
    // line only); further out is transparent.
    const double fu = u - 0.5, fv = v - 0.5;
    const int i0 = Floor(fu), j0 = Floor(fv);
    const double tu = fu - i0, tv = fv - j0;
    const auto texel = [&](int i, int j) -> uint32_t {
        i %= im.width;
        if (i < 0) i += im.width;
        if (j == -1)
            j = im.height - 1;
        else if (j == im.height)
            j = 0;
        else if (j < 0 || j > im.height)
            return 0;
        return im.data[static_cast<int64_t>(j) * im.stride + i];
    };
    const uint32_t p00 = texel(i0, j0), p10 = texel(i0 + 1, j0), p01 = texel(i0, j0 + 1), p11 = texel(i0 + 1, j0 + 1);
    if ((p00 | p10 | p01 | p11) == 0) return 0;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double c00 = (p00 >> shift) & 0xFF, c10 = (p10 >> shift) & 0xFF, c01 = (p01 >> shift) & 0xFF,
                     c11 = (p11 >> shift) & 0xFF;
        const double top = c00 + (c10 - c00) * tu, bottom = c01 + (c11 - c01) * tu;
        const double c = top + (bottom - top) * tv;
        out |= static_cast<uint32_t>(std::min(255, std::max(0, ZQTrunc(c + 0.5)))) << shift;
    }
    return out;
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
