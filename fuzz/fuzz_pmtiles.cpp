// Fuzz target: zqmap's PMTiles directory reader on any bytes.
//
// The input is parsed as a directory, then read as an archive: as itself
// when it starts like one (a header, then whatever follows), otherwise
// wrapped in a header that makes it the root directory, the leaf
// directories and the tile data at once, uncompressed, so that every
// mutation reaches the directory walk (leaves pointing anywhere, at
// themselves included) rather than stopping at a gzip check. The archive
// is listed zoom by zoom and its tiles are read, as zqmap's store and
// `convert` do.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PMTilesFormat.h"
#include "PMTilesTileSource.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

using zqmap::PMTilesFormat;

namespace {

/// Zooms listed in full: a run can claim every tile of a zoom, and 4^8
/// addresses are the most one input may expand.
constexpr int kListedZooms = 8;
/// Tiles read per input.
constexpr size_t kReads = 24;

std::string Wrapped(const std::string& body) {
    PMTilesFormat::Header h;
    h.rootOffset = PMTilesFormat::kHeaderSize;
    h.rootLength = body.size();
    h.metadataOffset = h.rootOffset;
    h.leafOffset = h.rootOffset;
    h.leafLength = body.size();
    h.dataOffset = h.rootOffset;
    h.dataLength = body.size();
    h.internalCompression = PMTilesFormat::None;
    h.tileCompression = PMTilesFormat::None;
    h.minZoom = 0;
    h.maxZoom = body.empty() ? 0 : static_cast<uint8_t>(static_cast<unsigned char>(body.back()) % 25);
    return PMTilesFormat::WriteHeader(h) + body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<PMTilesFormat::Entry> entries;
    std::string error;
    if (PMTilesFormat::ParseDirectory(bytes, entries, error)) {
        // What parses writes back to the same entries.
        std::vector<PMTilesFormat::Entry> again;
        if (!PMTilesFormat::ParseDirectory(PMTilesFormat::WriteDirectory(entries), again, error) ||
            again.size() != entries.size())
            __builtin_trap();
    }
    const std::string archive = bytes.compare(0, 7, "PMTiles") == 0 ? bytes : Wrapped(bytes);
    const int fd = memfd_create("zq-fuzz-pmtiles", 0);
    if (fd < 0) return 0;
    if (write(fd, archive.data(), archive.size()) != static_cast<ssize_t>(archive.size())) {
        close(fd);
        return 0;
    }
    try {
        zqmap::PMTilesTileSource source("/proc/self/fd/" + std::to_string(fd));
        source.Info();
        size_t reads = 0;
        for (int z : source.Zooms()) {
            if (z > kListedZooms) break;
            for (const zqmap::TileId& id : source.Addresses(z)) {
                if (reads++ >= kReads) break;
                zqmap::RawTile tile;
                source.ReadTile(id, tile, error);
            }
        }
        for (size_t k = 0; k < entries.size() && k < kReads; ++k) {
            zqmap::RawTile tile;
            source.ReadTile(PMTilesFormat::TileIdToZxy(entries[k].tileId), tile, error);
        }
    } catch (const zqmap::ZqmapError&) {
        // A bad archive is reported; that is all it may do.
    }
    close(fd);
    return 0;
}
