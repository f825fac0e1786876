// Writes tiles into an archive file: MBTiles or PMTiles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZQ_Common/Tiles/SourceInfo.h"
#include "ZQ_Common/Tiles/TileId.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// An archive being written. Tiles come in any order, each with its gzip
/// bytes and a content key (equal keys: equal contents), so that identical
/// tiles are stored once. Finish writes everything out; without it the
/// file is removed.
class ZQ_TILES_API TileArchiveWriter {
public:
    virtual ~TileArchiveWriter();
    /// A writer for `path` by its extension (.mbtiles or .pmtiles); throws
    /// ZqmapError (usage) for another extension, (data) when it cannot be created.
    static std::unique_ptr<TileArchiveWriter> Create(const std::string& path);
    virtual void Add(const TileId& id, const std::string& gzipBytes, uint64_t key1, uint64_t key2) = 0;
    virtual void Finish(const SourceInfo& info) = 0;
    /// Addresses written, and contents stored.
    uint64_t Addressed() const { return m_addressed; }
    uint64_t Contents() const { return m_contents; }

    /// Two independent 64-bit hashes of the content, as its key.
    static void ContentKey(const std::string& bytes, uint64_t& key1, uint64_t& key2);

protected:
    uint64_t m_addressed = 0;
    uint64_t m_contents = 0;
};

}  // namespace zqmap
