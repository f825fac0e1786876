#include "TilePlan.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "GroundZoom.h"
#include "TileCover.h"
#include "ZQ_Common/Tiles/FrameZoom.h"
#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

TilePlan::TilePlan(const Settings& settings) : m_settings(settings) {}

int TilePlan::TileZoom(double viewZoom) const {
    // A view zoom a hair below a whole number is that number: scales carry rounding.
    const double want = std::isfinite(viewZoom) ? std::floor(viewZoom + m_settings.zoomOffset + 1e-6) : 0.0;
    int z = m_settings.zooms.front();
    for (int held : m_settings.zooms)
        if (held <= want) z = held;
    return z;
}

TilePlan::Addresses TilePlan::Make(ZQ_Common::CZQMapView* view, bool mode3D) {
    Addresses plan;
    // The zoom of the ground at the focus (FrameZoom): a camera keeps it at
    // the top-down zoom at every tilt.
    const double viewZoom = FrameZoom::Of(view, mode3D);
    plan.zoom = TileZoom(viewZoom);
    CZQPointDouble focus;
    const std::vector<CZQPointDouble> ground = TileCover::Footprint(view, mode3D, m_settings.margin, focus);
    GroundZoom distance;
    if (mode3D && distance.Measure(view, viewZoom)) {
        plan.visible = ByDistance(ground, distance, plan.zoom, focus);
        // Perspective frames are drawn whole: no scroll to be late for.
        plan.screen = plan.visible;
    } else {
        plan.visible = TileCover::Cover(ground, plan.zoom, focus, m_settings.maxTiles);
        CZQPointDouble screenFocus;
        plan.screen =
            TileCover::Cover(TileCover::Footprint(view, mode3D, 0, screenFocus), plan.zoom, focus, m_settings.maxTiles);
    }
    // The pan's direction, in tile columns and rows, from the focus's move.
    if (m_hasFocus && std::isfinite(focus.x) && std::isfinite(focus.y)) {
        const double vx =
            WebMercator::LonToTileX(focus.x, plan.zoom) - WebMercator::LonToTileX(m_lastFocus.x, plan.zoom);
        const double vy =
            WebMercator::LatToTileY(focus.y, plan.zoom) - WebMercator::LatToTileY(m_lastFocus.y, plan.zoom);
        const double eps = 1e-9;
        if (std::fabs(vx) > eps || std::fabs(vy) > eps) {
            m_moved = true;
            m_dirX = vx > eps ? 1 : vx < -eps ? -1 : 0;
            m_dirY = vy > eps ? 1 : vy < -eps ? -1 : 0;
        }
    }
    m_lastFocus = focus;
    m_hasFocus = std::isfinite(focus.x) && std::isfinite(focus.y);

    // The ring: neighbours of each visible tile at its own zoom, where no
    // visible tile (nor one of its ancestors) lies already.
    const std::set<TileId> visible(plan.visible.begin(), plan.visible.end());
    std::set<TileId> under;  // the visible tiles' ancestors
    for (const TileId& t : plan.visible)
        for (int z = t.z - 1; z >= m_settings.zooms.front(); --z) under.insert(TileCover::Parent(t, z));
    auto taken = [&](const TileId& r) {
        if (visible.count(r) || under.count(r)) return true;
        for (int z = r.z - 1; z >= m_settings.zooms.front(); --z)
            if (visible.count(TileCover::Parent(r, z))) return true;
        return false;
    };
    std::set<TileId> ring;
    for (const TileId& t : plan.visible) {
        const int64_t n = int64_t(1) << t.z;
        for (int k = 1; k <= m_settings.prefetch; ++k) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    // Before the first move all round; then ahead of the pan only.
                    if (m_moved && !((dx == 0 || dx == m_dirX) && (dy == 0 || dy == m_dirY))) continue;
                    TileId r = t;
                    r.x += dx * k;
                    r.y += dy * k;
                    if (r.y < 0 || r.y >= n || r.x < -n || r.x >= 2 * n) continue;
                    if (!taken(r)) ring.insert(r);
                }
            }
        }
    }
    plan.ring.assign(ring.begin(), ring.end());
    if (plan.ring.size() > m_settings.maxTiles) plan.ring.resize(m_settings.maxTiles);
    return plan;
}

std::vector<TileId> TilePlan::ByDistance(const std::vector<CZQPointDouble>& ground, const GroundZoom& distance,
                                         int zoom, const CZQPointDouble& focus) const {
    if (ground.size() < 3 || !std::isfinite(focus.x) || !std::isfinite(focus.y)) return {};
    // Flat rows grow toward the viewer: the footprint's nearest row bounds
    // what any of its tiles shows.
    double farRow = INFINITY, nearRow = -INFINITY;
    for (const CZQPointDouble& p : ground) {
        farRow = std::min(farRow, distance.FlatRow(p));
        nearRow = std::max(nearRow, distance.FlatRow(p));
    }
    if (!std::isfinite(farRow) || !std::isfinite(nearRow)) return {};
    auto wanted = [&](const TileId& t) {
        // The tile's nearest ground: the flat transform is affine in
        // degrees, so one of the corners of its rectangle.
        const double lon0 = WebMercator::TileXToLon(t.x, t.z), lon1 = WebMercator::TileXToLon(t.x + 1.0, t.z);
        const double lat0 = WebMercator::TileYToLat(t.y, t.z), lat1 = WebMercator::TileYToLat(t.y + 1.0, t.z);
        double row = -INFINITY;
        for (const CZQPointDouble& c : {CZQPointDouble(lon0, lat0), CZQPointDouble(lon1, lat0),
                                        CZQPointDouble(lon0, lat1), CZQPointDouble(lon1, lat1)})
            row = std::max(row, distance.FlatRow(c));
        return std::min(zoom, TileZoom(distance.AtFlatRow(std::min(row, nearRow))));
    };
    // From the far ground's zoom, each tile is split while part of it is
    // seen at a higher zoom (the next one the source holds), so that the
    // addresses never overlap. The work stays within a few times the limit
    // (the near tiles come first, so a view that reaches that far keeps
    // what is nearest).
    const size_t bound = 8 * m_settings.maxTiles;
    const int start = std::min(zoom, TileZoom(distance.AtFlatRow(farRow)));
    std::vector<TileId> todo = TileCover::Cover(ground, start, focus, m_settings.maxTiles);
    std::vector<TileId> found;
    while (!todo.empty()) {
        const TileId t = todo.back();
        todo.pop_back();
        const int want = wanted(t);
        if (want <= t.z || found.size() + todo.size() >= bound) {
            found.push_back(t);
            continue;
        }
        int next = want;
        for (int z : m_settings.zooms)
            if (z > t.z && z < next) next = z;
        const int64_t f = int64_t(1) << (next - t.z);
        for (int64_t j = 0; j < f; ++j)
            for (int64_t i = 0; i < f; ++i) {
                TileId c;
                c.z = next;
                c.x = static_cast<int>(t.x * f + i);
                c.y = static_cast<int>(t.y * f + j);
                if (TileCover::Meets(ground, c)) todo.push_back(c);
            }
    }
    // Nearest the focus first, in tiles of the frame's zoom.
    const double fx = WebMercator::LonToTileX(focus.x, zoom);
    const double fy = WebMercator::LatToTileY(
        std::max(-WebMercator::MaxLatitude(), std::min(WebMercator::MaxLatitude(), focus.y)), zoom);
    struct Near {
        double d;
        TileId id;
    };
    std::vector<Near> near;
    for (const TileId& t : found) {
        const double s = std::ldexp(1.0, zoom - t.z);
        const double dx = (t.x + 0.5) * s - fx, dy = (t.y + 0.5) * s - fy;
        near.push_back(Near{dx * dx + dy * dy, t});
    }
    std::sort(near.begin(), near.end(),
              [](const Near& a, const Near& b) { return a.d < b.d || (a.d == b.d && a.id < b.id); });
    if (near.size() > m_settings.maxTiles) near.resize(m_settings.maxTiles);
    std::vector<TileId> out;
    for (const Near& n : near) out.push_back(n.id);
    return out;
}

std::map<TileId, TilePlan::Tile> TilePlan::Shown(const Addresses& a, const Lookup& lookup) const {
    std::map<TileId, Tile> shown;
    for (const TileId& id : a.visible) {
        Tile tile;
        if (lookup(id, tile)) {
            if (tile.tile) shown[id] = tile;
            continue;
        }
        // Not loaded yet: the nearest loaded ancestor stands in.
        for (int z = id.z - 1; z >= m_settings.zooms.front(); --z) {
            const TileId p = TileCover::Parent(id, z);
            if (shown.count(p)) break;
            Tile parent;
            if (lookup(p, parent) && parent.tile) {
                shown[p] = parent;
                break;
            }
        }
    }
    return shown;
}

bool TilePlan::Commit(const Addresses& a, std::map<TileId, Tile> shown, const Lookup& lookup, bool scrolled) {
    // The frame's tiles change only when the view needs a tile the last
    // frame did not have: ring tiles that arrive meanwhile wait until then,
    // and so do tiles the view has left. A steady pan so rebinds the
    // elements once per tile crossed, not once per tile loaded.
    bool change = m_frame.empty() && !shown.empty();
    for (const auto& kv : shown) {
        auto it = m_kept.find(kv.first);
        if (it == m_kept.end() || it->second.tile != kv.second.tile) change = true;
    }
    if (change) {
        for (const TileId& id : a.ring) {
            Tile tile;
            if (lookup(id, tile) && tile.tile) shown[id] = tile;
        }
        m_kept.swap(shown);
    }
    std::vector<std::shared_ptr<const DecodedTile>> frame;
    for (const auto& kv : m_kept) frame.push_back(kv.second.tile);
    const bool changed = frame != m_frame;
    m_needsFull = false;
    if (changed) {
        ++m_generation;
        if (scrolled) {
            // A tile new to this frame over ground that was already on the
            // screen (not only in the margin) shows only in the strips this
            // frame draws.
            std::set<const DecodedTile*> before;
            for (const auto& t : m_frame) before.insert(t.get());
            for (const auto& t : frame) {
                if (before.count(t.get())) continue;
                for (const TileId& id : a.screen)
                    if (TileCover::Parent(id, t->id.z) == t->id) m_needsFull = true;
            }
        }
        m_frame.swap(frame);
    }
    return changed;
}

}  // namespace zqmap
