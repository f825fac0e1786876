#include "IconLook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zqmap {

using ZQ_Common::CPixelBuffer;

namespace {

const double kPi = 3.14159265358979323846;
/// The distance field's edge softness at scale 1, and the outline's value.
const double kEdgeGamma = 0.105, kOutline = 0.75;

double SmoothStep(double e0, double e1, double x) {
    const double t = std::max(0.0, std::min(1.0, (x - e0) / (e1 - e0)));
    return t * t * (3 - 2 * t);
}

uint32_t Channel(uint32_t p, int c) { return (p >> (8 * c)) & 0xFF; }

/// The premultiplied channels of `src` at (x, y) in pixel-centre
/// coordinates, bilinearly; transparent outside.
void Sample(const CPixelBuffer& src, double x, double y, double out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = ZQ_Common::ZQTrunc(fx), iy = ZQ_Common::ZQTrunc(fy);
    const double tx = x - fx, ty = y - fy;
    const int stride = src.Stride() / 4;
    for (int k = 0; k < 4; ++k) {
        const int px = ix + (k & 1), py = iy + (k >> 1);
        if (px < 0 || py < 0 || px >= src.Width() || py >= src.Height()) continue;
        const double w = ((k & 1) ? tx : 1 - tx) * ((k >> 1) ? ty : 1 - ty);
        const uint32_t p = src.Data()[py * stride + px];
        for (int c = 0; c < 4; ++c) out[c] += w * Channel(p, c);
    }
}

uint32_t Pack(const double v[4]) {
    uint32_t p = 0;
    for (int c = 0; c < 4; ++c) {
        const double clamped = std::max(0.0, std::min(255.0, v[c]));
        p |= static_cast<uint32_t>(ZQ_Common::ZQTrunc(clamped + 0.5)) << (8 * c);
    }
    return p;
}

CPixelBuffer Stretched(const CPixelBuffer& src, int w, int h) {
    CPixelBuffer out(w, h, 0xFF000000);
    const int ds = out.Stride() / 4;
    const double kx = static_cast<double>(src.Width()) / w, ky = static_cast<double>(src.Height()) / h;
    double v[4];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Clamped to the edge pixels, so the stretched edge keeps its colour.
            const double sx = std::max(0.0, std::min(src.Width() - 1.0, (x + 0.5) * kx - 0.5));
            const double sy = std::max(0.0, std::min(src.Height() - 1.0, (y + 0.5) * ky - 0.5));
            Sample(src, sx, sy, v);
            out.Data()[y * ds + x] = Pack(v);
        }
    return out;
}

void Fade(CPixelBuffer& image, double opacity) {
    const int stride = image.Stride() / 4;
    double v[4];
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            uint32_t& p = image.Data()[y * stride + x];
            for (int c = 0; c < 4; ++c) v[c] = Channel(p, c) * opacity;
            p = Pack(v);
        }
}

/// The image moved by a whole-pixel offset: a canvas grown by twice the
/// offset, so that its middle stays on the anchor.
CPixelBuffer Shifted(const CPixelBuffer& src, int dx, int dy) {
    CPixelBuffer out(src.Width() + 2 * std::abs(dx), src.Height() + 2 * std::abs(dy), 0xFF000000);
    const int ss = src.Stride() / 4, ds = out.Stride() / 4;
    const int left = std::abs(dx) + dx, top = std::abs(dy) + dy;
    for (int y = 0; y < src.Height(); ++y)
        std::copy(src.Data() + y * ss, src.Data() + y * ss + src.Width(), out.Data() + (y + top) * ds + left);
    return out;
}

}  // namespace

CPixelBuffer IconLook::Sdf(const CPixelBuffer& icon, const Style& s) {
    const bool shifted = s.shiftX != 0 || s.shiftY != 0;
    const int grow = shifted ? 1 : 0;
    CPixelBuffer out(icon.Width() + grow, icon.Height() + grow, 0xFF000000);
    const double scale = s.scale > 0.01 ? s.scale : 0.01;
    const double gamma = kEdgeGamma / scale;
    const bool halo = s.haloWidth > 0 && s.halo.a > 0;
    // The halo's edge lies haloWidth screen pixels outside the outline: a
    // pixel of the sheet is an eighth of the distance range.
    const double haloEdge = (6 - s.haloWidth / scale) / 8;
    const double haloGamma = (std::max(0.0, s.haloBlur) * 1.19 / 8 + kEdgeGamma) / scale;
    const double op = std::max(0.0, std::min(1.0, s.opacity));
    const double fillA = s.colour.a * op, haloA = s.halo.a * op;
    const int ss = icon.Stride() / 4, ds = out.Stride() / 4;
    double sampled[4];
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            // Moved, the field is read between its pixels (nothing beyond its edge).
            if (shifted) Sample(icon, x - s.shiftX, y - s.shiftY, sampled);
            const double d = (shifted ? sampled[3] : Channel(icon.Data()[y * ss + x], 3)) / 255.0;
            const double f = fillA * SmoothStep(kOutline - gamma, kOutline + gamma, d);
            const double h = halo ? haloA * SmoothStep(haloEdge - haloGamma, haloEdge + haloGamma, d) : 0;
            // The fill over the halo, premultiplied.
            const double v[4] = {s.colour.b * f + s.halo.b * h * (1 - f), s.colour.g * f + s.halo.g * h * (1 - f),
                                 s.colour.r * f + s.halo.r * h * (1 - f), 255 * (f + h * (1 - f))};
            out.Data()[y * ds + x] = Pack(v);
        }
    return out;
}

IconLook::Result IconLook::Get(const std::string& name, CPixelBuffer* icon, const Style& s) {
    Result r;
    r.image = icon;
    if (!icon || icon->Width() <= 0 || icon->Height() <= 0) return r;
    const int w = s.width > 0 ? s.width : icon->Width(), h = s.height > 0 ? s.height : icon->Height();
    const double ox = std::max<double>(-kMaxOffset, std::min<double>(kMaxOffset, s.offsetX));
    const double oy = std::max<double>(-kMaxOffset, std::min<double>(kMaxOffset, s.offsetY));
    double turn = std::fmod(s.rotate, 360.0);
    if (!std::isfinite(turn)) turn = 0;
    if (turn < 0) turn += 360;
    const bool turned = turn > 1e-6 && turn < 360 - 1e-6;
    const int dx = ZQ_Common::ZQTrunc(std::floor(ox + 0.5)), dy = ZQ_Common::ZQTrunc(std::floor(oy + 0.5));
    // The icon's own pixels relative to the anchor, as DrawImageCenter
    // places an image: its left column at −width / 2.
    r.x0 = dx - w / 2;
    r.y0 = dy - h / 2;
    r.x1 = r.x0 + w - 1;
    r.y1 = r.y0 + h - 1;
    const double a = turn * kPi / 180, cs = std::cos(a), sn = std::sin(a);
    if (turned) {
        double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
        for (int k = 0; k < 4; ++k) {
            const double cx = ox + ((k & 1) ? w / 2.0 : -w / 2.0), cy = oy + ((k >> 1) ? h / 2.0 : -h / 2.0);
            const double rx = cx * cs - cy * sn, ry = cx * sn + cy * cs;
            lx = std::min(lx, rx);
            ly = std::min(ly, ry);
            hx = std::max(hx, rx);
            hy = std::max(hy, ry);
        }
        // Rounded outwards, past the sine's and cosine's last bits.
        const double e = 1e-9;
        r.x0 = ZQ_Common::ZQTrunc(std::floor(lx + e));
        r.y0 = ZQ_Common::ZQTrunc(std::floor(ly + e));
        r.x1 = ZQ_Common::ZQTrunc(std::ceil(hx - e));
        r.y1 = ZQ_Common::ZQTrunc(std::ceil(hy - e));
    }
    const bool plain =
        !s.sdf && !(s.opacity < 1) && w == icon->Width() && h == icon->Height() && !turned && dx == 0 && dy == 0;
    if (plain) return r;
    Style look = s;
    if (!s.sdf || turned || dx != 0 || dy != 0 || !(s.shiftX >= 0 && s.shiftX < 1 && s.shiftY >= 0 && s.shiftY < 1))
        look.shiftX = look.shiftY = 0;
    char text[288];
    std::snprintf(
        text, sizeof text,
        "|%d|%.3f,%.3f,%.3f,%.3f|%.3f,%.3f,%.3f,%.3f|%.3f|%.3f|%.4f|%.3f|%.3f|%dx%d|%d,%d|%.3f,%.3f|%.4f,%.4f",
        s.sdf ? 1 : 0, s.colour.r, s.colour.g, s.colour.b, s.colour.a, s.halo.r, s.halo.g, s.halo.b, s.halo.a,
        s.haloWidth, s.haloBlur, s.scale, s.opacity, turned ? turn : 0.0, w, h, dx, dy, turned ? ox : 0.0,
        turned ? oy : 0.0, look.shiftX, look.shiftY);
    const std::string key = name + text;
    auto found = m_made.find(key);
    if (found != m_made.end()) {
        r.image = found->second.get();
        return r;
    }
    // Past the budget (a huge icon-text-fit, offset or turn) the icon is
    // drawn as the sprite has it, before anything is made.
    const int kx = std::max(std::abs(r.x0), std::abs(r.x1)) + 1, ky = std::max(std::abs(r.y0), std::abs(r.y1)) + 1;
    const uint64_t stretched = static_cast<uint64_t>(w) * h * 4;
    const uint64_t canvas = turned ? static_cast<uint64_t>(2 * kx + 1) * (2 * ky + 1) * 4
                                   : static_cast<uint64_t>(w + 2 * std::abs(dx)) * (h + 2 * std::abs(dy)) * 4;
    if (m_bytes + std::max(stretched, canvas) > kMaxBytes) {
        r.image = icon;
        return r;
    }
    CPixelBuffer image = (w != icon->Width() || h != icon->Height()) ? Stretched(*icon, w, h) : *icon;
    if (s.sdf)
        image = Sdf(image, look);
    else if (s.opacity < 1)
        Fade(image, std::max(0.0, s.opacity));
    if (turned) {
        // An odd canvas with the anchor on its middle pixel, each pixel
        // sampled back through the turn and the offset.
        CPixelBuffer out(2 * kx + 1, 2 * ky + 1, 0xFF000000);
        const int ds = out.Stride() / 4;
        double v[4];
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x) {
                const double vx = x - kx, vy = y - ky;
                const double ux = vx * cs + vy * sn - ox, uy = -vx * sn + vy * cs - oy;
                Sample(image, ux + w / 2.0 - 0.5, uy + h / 2.0 - 0.5, v);
                out.Data()[y * ds + x] = Pack(v);
            }
        image = std::move(out);
    } else if (dx != 0 || dy != 0) {
        image = Shifted(image, dx, dy);
    }
    const uint64_t bytes = static_cast<uint64_t>(image.Width()) * image.Height() * 4;
    if (m_bytes + bytes > kMaxBytes) {
        r.image = icon;
        return r;
    }
    m_bytes += bytes;
    std::unique_ptr<CPixelBuffer>& made = m_made[key];
    made.reset(new CPixelBuffer(std::move(image)));
    r.image = made.get();
    return r;
}

void IconLook::Clear() {
    m_made.clear();
    m_bytes = 0;
}

}  // namespace zqmap
