#include "TileCover.h"

#include <algorithm>
#include <cmath>

#include "GroundZoom.h"
#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

TileId TileCover::Wrap(const TileId& id) {
    TileId w = id;
    const int64_t n = int64_t(1) << id.z;
    w.x = static_cast<int>(((id.x % n) + n) % n);
    return w;
}

TileId TileCover::Parent(const TileId& id, int z) {
    TileId p = id;
    if (z >= id.z) return p;
    const int64_t f = int64_t(1) << (id.z - z);
    p.z = z;
    p.x = static_cast<int>(FloorDiv(id.x, f));
    p.y = static_cast<int>(FloorDiv(id.y, f));
    return p;
}

std::vector<TileId> TileCover::Cover(const std::vector<CZQPointDouble>& polygon, int z, const CZQPointDouble& focus,
                                     size_t limit) {
    std::vector<TileId> out;
    if (polygon.size() < 3 || z < 0 || z > 24 || limit == 0) return out;
    const double maxLat = WebMercator::MaxLatitude();
    // Tile coordinates of the corners, latitude held at the projection's limit.
    std::vector<CZQPointDouble> t;
    for (const CZQPointDouble& p : polygon) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return out;
        t.emplace_back(WebMercator::LonToTileX(p.x, z),
                       WebMercator::LatToTileY(std::max(-maxLat, std::min(maxLat, p.y)), z));
    }
    if (!std::isfinite(focus.x) || !std::isfinite(focus.y)) return out;
    const double fx = WebMercator::LonToTileX(focus.x, z);
    const double fy = WebMercator::LatToTileY(std::max(-maxLat, std::min(maxLat, focus.y)), z);
    const int64_t n = int64_t(1) << z;
    double minY = t[0].y, maxY = t[0].y;
    for (const CZQPointDouble& p : t) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Only the window of `limit` tiles around the focus can hold the
    // nearest `limit` tiles of a convex cover; it bounds the work for a
    // view that spans the world.
    const double reach = static_cast<double>(limit) + 1;
    const int64_t row0 = std::max<int64_t>({0, static_cast<int64_t>(std::floor(std::max(minY, fy - reach)))});
    const int64_t row1 = std::min<int64_t>(n - 1, static_cast<int64_t>(std::floor(std::min(maxY, fy + reach))));
    struct Near {
        double d;
        TileId id;
    };
    std::vector<Near> found;
    for (int64_t r = row0; r <= row1; ++r) {
        const double y0 = static_cast<double>(r), y1 = y0 + 1;
        double lo = INFINITY, hi = -INFINITY;
        for (size_t k = 0; k < t.size(); ++k) {
            CZQPointDouble a = t[k], b = t[(k + 1) % t.size()];
            if (a.y > b.y) std::swap(a, b);
            if (b.y < y0 || a.y > y1) continue;
            // The edge's part inside the band.
            auto xAt = [&](double y) { return a.y == b.y ? a.x : a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y)); };
            const double xa = a.y < y0 ? xAt(y0) : a.x, xb = b.y > y1 ? xAt(y1) : b.x;
            lo = std::min({lo, xa, xb});
            hi = std::max({hi, xa, xb});
        }
        if (!(lo <= hi)) continue;
        lo = std::max({lo, -static_cast<double>(n), fx - reach});
        hi = std::min({hi, 2.0 * static_cast<double>(n) - 1e-9, fx + reach});
        for (int64_t c = static_cast<int64_t>(std::floor(lo)); c <= static_cast<int64_t>(std::floor(hi)); ++c) {
            const double dx = static_cast<double>(c) + 0.5 - fx, dy = static_cast<double>(r) + 0.5 - fy;
            TileId id;
            id.z = z;
            id.x = static_cast<int>(c);
            id.y = static_cast<int>(r);
            found.push_back(Near{dx * dx + dy * dy, id});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Near& a, const Near& b) { return a.d < b.d || (a.d == b.d && a.id < b.id); });
    if (found.size() > limit) found.resize(limit);
    for (const Near& f : found) out.push_back(f.id);
    return out;
}

bool TileCover::Meets(const std::vector<CZQPointDouble>& polygon, const TileId& id) {
    if (polygon.size() < 3) return false;
    const double maxLat = WebMercator::MaxLatitude();
    std::vector<CZQPointDouble> t;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const CZQPointDouble& p : polygon) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        t.emplace_back(WebMercator::LonToTileX(p.x, id.z),
                       WebMercator::LatToTileY(std::max(-maxLat, std::min(maxLat, p.y)), id.z));
        x0 = std::min(x0, t.back().x);
        x1 = std::max(x1, t.back().x);
        y0 = std::min(y0, t.back().y);
        y1 = std::max(y1, t.back().y);
    }
    // Separating axes of a convex polygon and a square: the square's own
    // (the bounding boxes), then the normal of each side of the polygon.
    const double tx = id.x, ty = id.y;
    if (x1 < tx || x0 > tx + 1 || y1 < ty || y0 > ty + 1) return false;
    double area = 0;
    for (size_t k = 0; k < t.size(); ++k) {
        const CZQPointDouble& a = t[k];
        const CZQPointDouble& b = t[(k + 1) % t.size()];
        area += a.x * b.y - b.x * a.y;
    }
    const double sign = area >= 0 ? 1.0 : -1.0;
    for (size_t k = 0; k < t.size(); ++k) {
        const CZQPointDouble& a = t[k];
        const CZQPointDouble& b = t[(k + 1) % t.size()];
        // Outward normal; the square is outside when all its corners are.
        const double nx = sign * (b.y - a.y), ny = -sign * (b.x - a.x);
        bool outside = true;
        for (int c = 0; c < 4 && outside; ++c) {
            const double cx = tx + (c & 1), cy = ty + (c >> 1);
            outside = nx * (cx - a.x) + ny * (cy - a.y) > 0;
        }
        if (outside) return false;
    }
    return true;
}

std::vector<CZQPointDouble> TileCover::Footprint(ZQ_Common::CZQMapView* view, bool mode3D, int margin,
                                                 CZQPointDouble& focus) {
    const int w = static_cast<int>(view->Width()), h = static_cast<int>(view->Height());
    const double m = margin;
    std::vector<CZQPointDouble> flat;
    if (!mode3D) {
        flat = {{-m, -m}, {w - 1 + m, -m}, {w - 1 + m, h - 1 + m}, {-m, h - 1 + m}};
        focus = view->VpToGp(CZQPointDouble(w / 2, h / 2));
    } else {
        // The ground the tilted picture shows, from the margin above its
        // top cut row (the sky covers the rows above that) down: the view's
        // own inverse projection of the picture's corners.
        CZQPointDouble corners[4];
        focus = view->VpToGp(CZQPointDouble(w / 2, h - 1));
        const int skyline = GroundZoom::kTopCutRow - margin;
        if (view->GetViewFootprint3D(corners, std::max(0, skyline)))
            return std::vector<CZQPointDouble>(corners, corners + 4);
        // No finite answer (a horizon across the picture): the flat row that
        // the projection lifts just above that row, searched, as the
        // projected row grows with the flat row above the eye line.
        const int mid = w / 2;
        int lo = -16 * std::max(h, 1), hi = h;
        if (view->View2DTo3D(tagPOINT{mid, lo}).y >= skyline) hi = lo;  // the horizon shows: the far limit
        while (hi - lo > 1) {
            const int y = lo + (hi - lo) / 2;
            if (view->View2DTo3D(tagPOINT{mid, y}).y < skyline)
                lo = y;
            else
                hi = y;
        }
        const int top = hi;
        // Rows shrink toward the horizon: the top row spans the widest flat width.
        const int probe = 1000;
        const int spread = view->View2DTo3D(tagPOINT{mid + probe, top}).x - view->View2DTo3D(tagPOINT{mid, top}).x;
        const double factor = std::max(0.05, spread / static_cast<double>(probe));
        const double half = (mid + m) / factor;
        flat = {{mid - half, static_cast<double>(top)},
                {mid + half, static_cast<double>(top)},
                {w - 1 + m, h - 1 + m},
                {-m, h - 1 + m}};
    }
    std::vector<CZQPointDouble> ground;
    for (const CZQPointDouble& p : flat) ground.push_back(view->VpToGp(p));
    return ground;
}

}  // namespace zqmap
