#include "PixelMatch.h"

#include <algorithm>
#include <cmath>

#include "ZQTrunc.h"

namespace zqsuite {

namespace {

/// A channel blended onto white by the pixel's alpha.
double OnWhite(uint8_t c, uint8_t a) { return 255.0 + (c - 255.0) * (a / 255.0); }

double Y(double r, double g, double b) { return r * 0.29889531 + g * 0.58662247 + b * 0.11448223; }
double I(double r, double g, double b) { return r * 0.59597799 - g * 0.27417610 - b * 0.32180189; }
double Q(double r, double g, double b) { return r * 0.21147017 - g * 0.52261711 + b * 0.31114694; }

const uint8_t* At(const PixelMatch::Image& img, int x, int y) {
    return &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
}

bool Same(const uint8_t* p, const uint8_t* q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2] && p[3] == q[3]; }

}  // namespace

double PixelMatch::ColourDistance(const uint8_t* p, const uint8_t* q) {
    const double r1 = OnWhite(p[0], p[3]), g1 = OnWhite(p[1], p[3]), b1 = OnWhite(p[2], p[3]);
    const double r2 = OnWhite(q[0], q[3]), g2 = OnWhite(q[1], q[3]), b2 = OnWhite(q[2], q[3]);
    const double y = Y(r1, g1, b1) - Y(r2, g2, b2);
    const double i = I(r1, g1, b1) - I(r2, g2, b2);
    const double k = Q(r1, g1, b1) - Q(r2, g2, b2);
    return 0.5053 * y * y + 0.299 * i * i + 0.1957 * k * k;
}

double PixelMatch::BrightnessDelta(const uint8_t* p, const uint8_t* q) {
    return Y(OnWhite(p[0], p[3]), OnWhite(p[1], p[3]), OnWhite(p[2], p[3])) -
           Y(OnWhite(q[0], q[3]), OnWhite(q[1], q[3]), OnWhite(q[2], q[3]));
}

bool PixelMatch::ManySiblings(const Image& img, int x, int y) {
    const int x0 = std::max(x - 1, 0), y0 = std::max(y - 1, 0);
    const int x1 = std::min(x + 1, img.width - 1), y1 = std::min(y + 1, img.height - 1);
    // A pixel on the picture's edge has fewer neighbours: it starts with one.
    int same = (x == x0 || x == x1 || y == y0 || y == y1) ? 1 : 0;
    const uint8_t* centre = At(img, x, y);
    for (int yy = y0; yy <= y1; ++yy)
        for (int xx = x0; xx <= x1; ++xx) {
            if (xx == x && yy == y) continue;
            if (Same(centre, At(img, xx, yy)) && ++same > 2) return true;
        }
    return false;
}

bool PixelMatch::AntiAliased(const Image& img, int x, int y, const Image& other) {
    const int x0 = std::max(x - 1, 0), y0 = std::max(y - 1, 0);
    const int x1 = std::min(x + 1, img.width - 1), y1 = std::min(y + 1, img.height - 1);
    int zeroes = (x == x0 || x == x1 || y == y0 || y == y1) ? 1 : 0;
    double darkest = 0, brightest = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    const uint8_t* centre = At(img, x, y);
    for (int yy = y0; yy <= y1; ++yy)
        for (int xx = x0; xx <= x1; ++xx) {
            if (xx == x && yy == y) continue;
            const double d = BrightnessDelta(centre, At(img, xx, yy));
            if (d == 0) {
                if (++zeroes > 2) return false;
            } else if (d < darkest) {
                darkest = d;
                minX = xx;
                minY = yy;
            } else if (d > brightest) {
                brightest = d;
                maxX = xx;
                maxY = yy;
            }
        }
    // Anti-aliasing lies between a darker and a brighter neighbour.
    if (darkest == 0 || brightest == 0) return false;
    return (ManySiblings(img, minX, minY) && ManySiblings(other, minX, minY)) ||
           (ManySiblings(img, maxX, maxY) && ManySiblings(other, maxX, maxY));
}

PixelMatch::Result PixelMatch::Compare(const Image& a, const Image& b, Image* diff) const {
    Result r;
    const int w = a.width, h = a.height;
    r.total = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (diff) {
        diff->width = w;
        diff->height = h;
        diff->rgba.assign(r.total * 4, 255);
    }
    const double most = 35215.0 * m_threshold * m_threshold;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = At(a, x, y);
            const uint8_t* q = At(b, x, y);
            uint8_t* out = diff ? &diff->rgba[(static_cast<size_t>(y) * w + x) * 4] : nullptr;
            const double d = Same(p, q) ? 0.0 : ColourDistance(p, q);
            if (d > most) {
                if (AntiAliased(a, x, y, b) || AntiAliased(b, x, y, a)) {
                    ++r.antialiased;
                    if (out) {
                        out[0] = 255;
                        out[1] = 255;
                        out[2] = 0;
                    }
                } else {
                    ++r.differing;
                    if (out) {
                        out[0] = 255;
                        out[1] = 0;
                        out[2] = 0;
                    }
                }
            } else if (out) {
                // The first picture's brightness, faded towards white.
                const double yv = Y(OnWhite(p[0], p[3]), OnWhite(p[1], p[3]), OnWhite(p[2], p[3]));
                const uint8_t v = static_cast<uint8_t>(ZQ_Common::ZQTrunc(255.0 + (yv - 255.0) * 0.1 + 0.5));
                out[0] = out[1] = out[2] = v;
            }
        }
    return r;
}

}  // namespace zqsuite
