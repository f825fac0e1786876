#include "TilePlan.h"

#include <cmath>
#include <set>

#include "TileCover.h"
#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

TilePlan::TilePlan(const Settings& settings) : m_settings(settings) {}

int TilePlan::TileZoom(double viewZoom) const {
    // A view zoom a hair below a whole number is that number: scales carry rounding.
    const double want = std::isfinite(viewZoom) ? std::floor(viewZoom + 1e-6) : 0.0;
    int z = m_settings.zooms.front();
    for (int held : m_settings.zooms)
        if (held <= want) z = held;
    return z;
}

TilePlan::Addresses TilePlan::Make(ZQ_Common::CZQMapView* view, bool mode3D) {
    Addresses plan;
    plan.zoom = TileZoom(WebMercator::ZoomForScale(std::fabs(view->ScaleX())));
    CZQPointDouble focus;
    const std::vector<CZQPointDouble> ground = TileCover::Footprint(view, mode3D, m_settings.margin, focus);
    plan.visible = TileCover::Cover(ground, plan.zoom, focus, m_settings.maxTiles);
    CZQPointDouble screenFocus;
    plan.screen =
        TileCover::Cover(TileCover::Footprint(view, mode3D, 0, screenFocus), plan.zoom, focus, m_settings.maxTiles);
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

    const std::set<TileId> visible(plan.visible.begin(), plan.visible.end());
    std::set<TileId> ring;
    const int64_t n = int64_t(1) << plan.zoom;
    for (const TileId& t : plan.visible) {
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
                    if (!visible.count(r)) ring.insert(r);
                }
            }
        }
    }
    plan.ring.assign(ring.begin(), ring.end());
    if (plan.ring.size() > m_settings.maxTiles) plan.ring.resize(m_settings.maxTiles);
    return plan;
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
