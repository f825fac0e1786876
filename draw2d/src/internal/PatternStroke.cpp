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

void PatternStroke::Draw(const double* x, const double* y, unsigned int count, double halfWidth, const Image& image,
                         double scale, double opacity, double step, const SpanBlender::Target& target) {
    if (!x || !y || count < 2 || !(halfWidth > 0) || !(scale > 0) || !(opacity > 0) || image.width <= 0 ||
        image.height <= 0 || !image.data)
        return;
    m_image = &image;
    m_target = &target;
    // The coverage ramp's outer half pixel lies beyond the half width.
    m_outset = halfWidth + 0.5;
    m_scale = scale;
    m_opacity = static_cast<uint32_t>(ZQTrunc(std::min(1.0, opacity) * 256.0 + 0.5));
    // The distance along the line at each point; repeated points add nothing.
    m_along.assign(count, 0.0);
    for (unsigned int i = 1; i < count; ++i) {
        const double dx = x[i] - x[i - 1], dy = y[i] - y[i - 1];
        m_along[i] = m_along[i - 1] + std::sqrt(dx * dx + dy * dy);
    }
    if (step > 0)
        for (double& d : m_along) d = std::floor(d / step) * step;
    // Each segment's quad: its start corners from the last segment's miter
    // (or a butt end), its end corners from the next.
    double startX = 0, startY = 0;  // the extrusion at the segment's start
    bool open = true;               // the segment starts with a butt end
    unsigned int from = 0;
    for (unsigned int i = 1; i < count; ++i) {
        const double dx = x[i] - x[from], dy = y[i] - y[from];
        const double length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0)) continue;
        // The normal: to the right of travel on the y-down surface.
        const double nx = -dy / length, ny = dx / length;
        if (open) {
            startX = nx;
            startY = ny;
        }
        // The next segment's normal, past repeated points.
        unsigned int next = i + 1;
        double mx = nx, my = ny;
        bool joined = false;
        while (next < count) {
            const double ex = x[next] - x[i], ey = y[next] - y[i];
            const double l2 = std::sqrt(ex * ex + ey * ey);
            if (l2 > 0) {
                const double qx = -ey / l2, qy = ex / l2;
                const double sx = nx + qx, sy = ny + qy;
                const double s = std::sqrt(sx * sx + sy * sy);
                if (s > 1e-9) {
                    const double jx = sx / s, jy = sy / s;
                    const double cosHalf = jx * qx + jy * qy;
                    // A miter up to twice the half width; sharper corners
                    // end both segments flat.
                    if (cosHalf >= 0.5) {
                        mx = jx / cosHalf;
                        my = jy / cosHalf;
                        joined = true;
                    }
                }
                break;
            }
            ++next;
        }
        const double o = m_outset;
        // Corners: the extrusion's side across = -1, the other side +1, as
        // the image's first row lies on the right of travel.
        const Corner a{x[from] + startX * o, y[from] + startY * o, m_along[from], -1.0};
        const Corner b{x[from] - startX * o, y[from] - startY * o, m_along[from], 1.0};
        const Corner c{x[i] + mx * o, y[i] + my * o, m_along[i], -1.0};
        const Corner d{x[i] - mx * o, y[i] - my * o, m_along[i], 1.0};
        Triangle(a, b, c);
        Triangle(b, d, c);
        startX = mx;
        startY = my;
        open = !joined;
        from = i;
    }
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
    const double repeat = m_image->width * m_scale, tall = m_image->height * m_scale;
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
            const double cover = std::min(1.0, std::max(0.0, m_outset - std::fabs(across) * m_outset));
            if (!(cover > 0)) continue;
            // The image's place: its columns repeat along, its middle row on
            // the centre line; in image pixels.
            const double u = (along / repeat - std::floor(along / repeat)) * m_image->width;
            const double v = (0.5 + across * m_outset / tall) * m_image->height;
            const uint32_t s = Sample(u, v);
            if (s == 0) continue;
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
