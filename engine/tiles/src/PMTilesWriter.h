// Writes a PMTiles version 3 archive.
#pragma once

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "PMTilesFormat.h"
#include "ZQ_Common/Tiles/TileArchiveWriter.h"

namespace zqmap {

/// A PMTiles v3 archive: tiles gzip-compressed, directories gzip-compressed,
/// identical contents stored once, consecutive tile ids of one content as
/// one run. The tile data goes to a scratch file beside the archive while
/// tiles come in; Finish sorts the entries by tile id, builds the root
/// directory and, when the root would not fit in 16 KiB, leaf directories,
/// and writes header, root, metadata, leaves and data in that order.
class PMTilesWriter : public TileArchiveWriter {
public:
    explicit PMTilesWriter(const std::string& path);
    ~PMTilesWriter() override;
    void Add(const TileId& id, const std::string& gzipBytes, uint64_t key1, uint64_t key2) override;
    void Finish(const SourceInfo& info) override;

private:
    std::string m_path, m_scratch;
    std::FILE* m_data = nullptr;
    uint64_t m_dataLength = 0;
    bool m_finished = false;
    /// content key → offset and length in the tile data.
    std::map<std::pair<uint64_t, uint64_t>, std::pair<uint64_t, uint32_t>> m_contentAt;
    /// (tile id, offset, length) per address.
    struct Address {
        uint64_t tileId;
        uint64_t offset;
        uint32_t length;
    };
    std::vector<Address> m_addresses;
    int m_minZoom = 99, m_maxZoom = -1;
};

}  // namespace zqmap
