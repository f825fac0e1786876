// Which tiles a frame draws: the cover, parents standing in, the prefetch ring, late tiles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ZQMap.h"
#include "ZQ_Common/Tiles/DecodedTile.h"
#include "ZQ_Common/Tiles/TileId.h"

namespace zqmap {

class GroundZoom;

/// The planning half of a tile store, on the drawing thread alone and
/// without any thread of its own: for a view, the addresses it needs
/// (Make: the cover and the prefetch ring); for what is loaded of them, the
/// frame's tiles (Shown: parents standing in for children not loaded yet;
/// Commit: the frame's set, changed only when the view needs a tile the last
/// frame lacked) and whether a scrolled frame took in a tile too late
/// (NeedsFullFrame). What is loaded comes from a lookup the owner passes
/// in: a cache, or a map in a test.
class TilePlan {
public:
    struct Settings {
        /// The zooms tiles are read from, ascending; not empty.
        std::vector<int> zooms;
        int prefetch = 1;
        size_t maxTiles = 128;
        int margin = 48;
        /// Added to the view's zoom before the tile zoom is chosen (TileStore::Settings).
        int zoomOffset = 0;
    };
    /// What one view needs.
    struct Addresses {
        /// The frame's tile zoom (that of the nearest ground).
        int zoom = 0;
        /// Under the screen and its margin, nearest the focus first: top-down
        /// all of `zoom`, in perspective each part of the ground at the zoom
        /// it is seen at (GroundZoom), none over another.
        std::vector<TileId> visible;
        /// The prefetch ring beyond them, ahead of the pan.
        std::vector<TileId> ring;
        /// The tiles under the screen itself, without the margin.
        std::vector<TileId> screen;
    };
    /// A loaded tile (null: the source holds none there) with its size.
    struct Tile {
        std::shared_ptr<const DecodedTile> tile;
        size_t bytes = 0;
    };
    /// True when the address is loaded, filling `tile`.
    typedef std::function<bool(const TileId& id, Tile& tile)> Lookup;

    explicit TilePlan(const Settings& settings);

    const std::vector<int>& Zooms() const { return m_settings.zooms; }
    /// The highest zoom held at or below `viewZoom` (the lowest held below it).
    int TileZoom(double viewZoom) const;

    /// The addresses the view needs; remembers the view's focus, whose move
    /// gives the pan's direction for the next ring.
    Addresses Make(ZQ_Common::CZQMapView* view, bool mode3D);
    /// The loaded tiles of the view's addresses, and for each address not
    /// loaded its nearest loaded ancestor.
    std::map<TileId, Tile> Shown(const Addresses& a, const Lookup& lookup) const;
    /// Makes `shown` the frame's tiles when it holds a tile the last frame
    /// lacked (then with the ring's loaded tiles too). `scrolled`: the frame
    /// is a top-down scroll. True when the frame's tiles changed.
    bool Commit(const Addresses& a, std::map<TileId, Tile> shown, const Lookup& lookup, bool scrolled);

    /// The frame's tiles in address order (parents standing in first).
    const std::vector<std::shared_ptr<const DecodedTile>>& Tiles() const { return m_frame; }
    /// The frame's own tiles, which it keeps until they next change.
    const std::map<TileId, Tile>& Kept() const { return m_kept; }
    /// Lets go of the frame's own tiles (their data changed): the next
    /// Commit changes the frame, to nothing until they are loaded again.
    void Forget() { m_kept.clear(); }
    uint64_t Generation() const { return m_generation; }
    /// The last frame was a scroll and a tile joined it over ground already
    /// on screen.
    bool NeedsFullFrame() const { return m_needsFull; }

private:
    /// The perspective cover: the footprint's tiles at the zoom each part of
    /// it is seen at, none overlapping another, nearest `focus` first.
    std::vector<TileId> ByDistance(const std::vector<ZQ_Common::CZQPointDouble>& ground, const GroundZoom& distance,
                                   int zoom, const ZQ_Common::CZQPointDouble& focus) const;

    Settings m_settings;
    std::vector<std::shared_ptr<const DecodedTile>> m_frame;
    std::map<TileId, Tile> m_kept;
    uint64_t m_generation = 0;
    bool m_needsFull = false;
    bool m_moved = false;
    int m_dirX = 0, m_dirY = 0;
    bool m_hasFocus = false;
    ZQ_Common::CZQPointDouble m_lastFocus;
};

}  // namespace zqmap
