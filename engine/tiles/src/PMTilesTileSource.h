// Tiles stored in a PMTiles version 3 archive.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>

#include "PMTilesFormat.h"
#include "ZQ_Common/Tiles/TileSource.h"

namespace zqmap {

/// A PMTiles v3 archive of vector tiles: header, root directory, leaf
/// directories (internal compression gzip or none), tile compression gzip
/// or none. A tile is found by walking from the root directory through at
/// most three levels of leaves; decompressed directories are kept in a
/// small LRU cache of their own (kDirectoryBudget bytes), so that reading a
/// country-size archive by view costs a few reads per tile and bounded memory.
///
/// Offsets and lengths are checked against the file's size before any
/// read; a directory that points back at itself or nests deeper than the
/// format allows is refused, so a crafted file cannot make the reader loop.
/// A listing (Addresses, Info) reads each leaf once, refuses a leaf named
/// by two entries and visits at most 2^24 entries; a tile lookup reads at
/// most one directory a level.
class PMTilesTileSource : public TileSource {
public:
    explicit PMTilesTileSource(const std::string& path);
    ~PMTilesTileSource() override;
    PMTilesTileSource(const PMTilesTileSource&) = delete;
    PMTilesTileSource& operator=(const PMTilesTileSource&) = delete;

    std::string Kind() const override;
    /// Every zoom from the header's minimum to its maximum.
    std::vector<int> Zooms() override;
    std::vector<TileId> Addresses(int zoom) override;
    ReadStatus ReadTile(const TileId& id, RawTile& tile, std::string& error) override;
    /// From the header (bounds, centre, zooms) and the metadata's
    /// `attribution` and `name`.
    SourceInfo Info() override;

    /// Bytes of decompressed directories kept.
    static constexpr size_t kDirectoryBudget = 1u << 20;

private:
    typedef std::vector<PMTilesFormat::Entry> Directory;

    void Open();
    [[noreturn]] void Fail(const std::string& what);
    /// `length` bytes at `offset`, checked against the file's size first.
    bool ReadAt(uint64_t offset, uint64_t length, std::string& out, std::string& error);
    /// The directory at `offset` (absolute) of `length` bytes, from the cache or the file.
    std::shared_ptr<const Directory> LoadDirectory(uint64_t offset, uint64_t length, std::string& error);
    /// What one walk has seen: the leaves read and the entries visited.
    struct WalkState {
        std::set<uint64_t> leaves;
        uint64_t entries = 0;
    };
    /// Calls visit(entry) for every tile entry whose run meets [first, end),
    /// walking leaves, each leaf once; false with a reason when a directory
    /// is bad, a leaf is named twice or the walk visits too many entries.
    template <class Visit>
    bool Walk(const Directory& dir, uint64_t first, uint64_t end, Visit visit, std::string& error);
    template <class Visit>
    bool Walk(const Directory& dir, uint64_t first, uint64_t end, int depth, Visit& visit, WalkState& state,
              std::string& error);

    int m_fd = -1;
    uint64_t m_size = 0;
    PMTilesFormat::Header m_header;
    bool m_open = false;
    /// Directory cache: offset → directory, most recently used first.
    struct Cached {
        uint64_t offset;
        std::shared_ptr<const Directory> dir;
        size_t bytes;
    };
    std::list<Cached> m_lru;
    std::map<uint64_t, std::list<Cached>::iterator> m_dirs;
    size_t m_dirBytes = 0;
};

}  // namespace zqmap
