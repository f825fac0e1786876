#include "PMTilesTileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "HtmlText.h"
#include "Inflater.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

namespace {

/// Leaves below the root: the format's writers use at most two levels.
const int kMaxDepth = 3;
/// A directory inflates to at most this much; more is not a directory.
const size_t kDirectoryLimit = 16u << 20;
/// Addresses of one zoom that Addresses() will list: a run length can claim
/// billions of tiles with one entry, so the list (12 bytes an address) is
/// bounded, at 48 MiB, well above the tiles of a country at any zoom.
const uint64_t kMaxAddresses = 1u << 22;
/// Directory entries one listing may visit: every entry of a country's
/// archive at its deepest zoom, and a bound on what a crafted one can ask.
const uint64_t kMaxWalkEntries = 1u << 24;

std::string Address(const TileId& id) {
    return std::to_string(id.z) + "/" + std::to_string(id.x) + "/" + std::to_string(id.y);
}

/// The JSON string value of `key` at the top of an object, or "" (enough
/// for the two plain fields read here; escapes other than \" \\ \/ are kept).
std::string JsonString(const std::string& json, const std::string& key) {
    const std::string quoted = "\"" + key + "\"";
    size_t at = json.find(quoted);
    if (at == std::string::npos) return "";
    at = json.find(':', at + quoted.size());
    if (at == std::string::npos) return "";
    at = json.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string::npos || json[at] != '"') return "";
    std::string out;
    for (size_t k = at + 1; k < json.size(); ++k) {
        if (json[k] == '"') return out;
        if (json[k] == '\\' && k + 1 < json.size() && (json[k + 1] == '"' || json[k + 1] == '\\' || json[k + 1] == '/'))
            ++k;
        out += json[k];
    }
    return "";
}

}  // namespace

PMTilesTileSource::PMTilesTileSource(const std::string& path) : TileSource(path) {}

PMTilesTileSource::~PMTilesTileSource() {
    if (m_fd >= 0) ::close(m_fd);
}

std::string PMTilesTileSource::Kind() const { return "PMTiles"; }

void PMTilesTileSource::Fail(const std::string& what) { throw ZqmapError::AboutFile(m_path, what); }

bool PMTilesTileSource::ReadAt(uint64_t offset, uint64_t length, std::string& out, std::string& error) {
    if (offset > m_size || length > m_size - offset) {
        error = "offset " + std::to_string(offset) + " and length " + std::to_string(length) +
                " run past the end of the file (" + std::to_string(m_size) + " bytes)";
        return false;
    }
    out.resize(static_cast<size_t>(length));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(m_fd, &out[done], out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::string("cannot be read (") + std::strerror(errno) + ")"
                          : "the file ends early (it shrank while open)";
            out.clear();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void PMTilesTileSource::Open() {
    if (m_open) return;
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) Fail(std::string("cannot be opened (") + std::strerror(errno) + ")");
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) Fail("cannot be read");
    m_size = static_cast<uint64_t>(st.st_size);
    std::string head, error;
    if (!ReadAt(0, std::min<uint64_t>(m_size, PMTilesFormat::kHeaderSize), head, error)) Fail(error);
    if (!PMTilesFormat::ReadHeader(head, m_header, error)) Fail(error);
    const PMTilesFormat::Header& h = m_header;
    if (h.internalCompression != PMTilesFormat::None && h.internalCompression != PMTilesFormat::Gzip)
        Fail("directories use compression " + std::to_string(h.internalCompression) + " (only none and gzip are read)");
    if (h.tileCompression != PMTilesFormat::None && h.tileCompression != PMTilesFormat::Gzip &&
        h.tileCompression != PMTilesFormat::Unknown)
        Fail("tiles use compression " + std::to_string(h.tileCompression) + " (only none and gzip are read)");
    if (h.tileType != 1) Fail("holds no vector tiles (tile type " + std::to_string(h.tileType) + ")");
    if (h.minZoom > h.maxZoom || h.maxZoom > 24)
        Fail("zoom range " + std::to_string(h.minZoom) + " to " + std::to_string(h.maxZoom) + " is not 0 to 24");
    struct Section {
        const char* name;
        uint64_t offset, length;
    } sections[] = {{"root directory", h.rootOffset, h.rootLength},
                    {"metadata", h.metadataOffset, h.metadataLength},
                    {"leaf directories", h.leafOffset, h.leafLength},
                    {"tile data", h.dataOffset, h.dataLength}};
    for (const Section& s : sections)
        if (s.offset > m_size || s.length > m_size - s.offset)
            Fail(std::string(s.name) + " at offset " + std::to_string(s.offset) + " and length " +
                 std::to_string(s.length) + " runs past the end of the file (" + std::to_string(m_size) + " bytes)");
    if (h.rootLength == 0) Fail("empty root directory");
    m_open = true;
    if (!LoadDirectory(h.rootOffset, h.rootLength, error)) {
        m_open = false;
        Fail("root directory: " + error);
    }
}

std::shared_ptr<const PMTilesTileSource::Directory> PMTilesTileSource::LoadDirectory(uint64_t offset, uint64_t length,
                                                                                     std::string& error) {
    auto found = m_dirs.find(offset);
    if (found != m_dirs.end()) {
        m_lru.splice(m_lru.begin(), m_lru, found->second);
        return found->second->dir;
    }
    std::string bytes;
    if (!ReadAt(offset, length, bytes, error)) return nullptr;
    if (m_header.internalCompression == PMTilesFormat::Gzip) {
        std::string plain;
        if (!Inflater::Inflate(bytes, plain, error, kDirectoryLimit)) return nullptr;
        bytes.swap(plain);
    }
    auto dir = std::make_shared<Directory>();
    if (!PMTilesFormat::ParseDirectory(bytes, *dir, error)) return nullptr;
    const size_t size = dir->capacity() * sizeof(PMTilesFormat::Entry) + sizeof(Directory);
    m_lru.push_front(Cached{offset, dir, size});
    m_dirs[offset] = m_lru.begin();
    m_dirBytes += size;
    // The newest stays even when it alone is over budget: the walk needs it.
    while (m_dirBytes > kDirectoryBudget && m_lru.size() > 1) {
        m_dirBytes -= m_lru.back().bytes;
        m_dirs.erase(m_lru.back().offset);
        m_lru.pop_back();
    }
    return dir;
}

template <class Visit>
bool PMTilesTileSource::Walk(const Directory& dir, uint64_t first, uint64_t end, Visit visit, std::string& error) {
    WalkState state;
    return Walk(dir, first, end, 0, visit, state, error);
}

template <class Visit>
bool PMTilesTileSource::Walk(const Directory& dir, uint64_t first, uint64_t end, int depth, Visit& visit,
                             WalkState& state, std::string& error) {
    for (size_t i = 0; i < dir.size(); ++i) {
        const PMTilesFormat::Entry& e = dir[i];
        if (++state.entries > kMaxWalkEntries) {
            error = "more than " + std::to_string(kMaxWalkEntries) + " directory entries to list";
            return false;
        }
        // A leaf covers the ids up to the next entry's.
        const uint64_t stop =
            e.runLength > 0 ? e.tileId + e.runLength : (i + 1 < dir.size() ? dir[i + 1].tileId : UINT64_MAX);
        if (stop <= first || e.tileId >= end) continue;
        if (e.runLength > 0) {
            if (!visit(e)) return false;
            continue;
        }
        if (depth >= kMaxDepth) {
            error = "leaf directories nest deeper than " + std::to_string(kMaxDepth) + " levels (a loop?)";
            return false;
        }
        if (e.offset > m_header.leafLength || e.length > m_header.leafLength - e.offset) {
            error = "leaf directory at offset " + std::to_string(e.offset) + " and length " + std::to_string(e.length) +
                    " runs past the leaf directories (" + std::to_string(m_header.leafLength) + " bytes)";
            return false;
        }
        // Each leaf is read once a walk: in a sound archive one entry names
        // it, and a crafted one that names it from many would otherwise cost
        // a visit per path to it (the fan-out of every level multiplied).
        if (!state.leaves.insert(e.offset).second) {
            error = "leaf directory at offset " + std::to_string(e.offset) +
                    " is reached a second time (a loop, or two entries naming it)";
            return false;
        }
        std::shared_ptr<const Directory> leaf = LoadDirectory(m_header.leafOffset + e.offset, e.length, error);
        if (!leaf) {
            error = "leaf directory at offset " + std::to_string(e.offset) + ": " + error;
            return false;
        }
        if (!Walk(*leaf, first, end, depth + 1, visit, state, error)) return false;
    }
    return true;
}

std::vector<int> PMTilesTileSource::Zooms() {
    Open();
    std::vector<int> zooms;
    for (int z = m_header.minZoom; z <= m_header.maxZoom; ++z) zooms.push_back(z);
    return zooms;
}

std::vector<TileId> PMTilesTileSource::Addresses(int zoom) {
    Open();
    std::vector<TileId> ids;
    if (zoom < 0 || zoom > 24) return ids;
    const uint64_t first = PMTilesFormat::FirstIdOfZoom(zoom), end = PMTilesFormat::FirstIdOfZoom(zoom + 1);
    std::string error;
    std::shared_ptr<const Directory> root = LoadDirectory(m_header.rootOffset, m_header.rootLength, error);
    if (!root) Fail("root directory: " + error);
    const bool ok = Walk(
        *root, first, end,
        [&](const PMTilesFormat::Entry& e) {
            const uint64_t lo = std::max(first, e.tileId), hi = std::min(end, e.tileId + e.runLength);
            if (ids.size() + (hi - lo) > kMaxAddresses) {
                error = "more than " + std::to_string(kMaxAddresses) + " tiles at zoom " + std::to_string(zoom);
                return false;
            }
            for (uint64_t t = lo; t < hi; ++t) ids.push_back(PMTilesFormat::TileIdToZxy(t));
            return true;
        },
        error);
    if (!ok) Fail(error);
    std::sort(ids.begin(), ids.end());
    return ids;
}

TileSource::ReadStatus PMTilesTileSource::ReadTile(const TileId& id, RawTile& tile, std::string& error) {
    Open();
    if (!id.Valid()) return Absent;
    tile.id = id;
    tile.origin = m_path + " tile " + Address(id);
    const uint64_t want = PMTilesFormat::ZxyToTileId(id);
    std::shared_ptr<const Directory> dir = LoadDirectory(m_header.rootOffset, m_header.rootLength, error);
    for (int depth = 0; dir; ++depth) {
        const PMTilesFormat::Entry* e = PMTilesFormat::FindEntry(*dir, want);
        if (!e) return Absent;
        if (e->runLength > 0) {
            if (want - e->tileId >= e->runLength) return Absent;
            if (e->offset > m_header.dataLength || e->length > m_header.dataLength - e->offset) {
                error = "tile data at offset " + std::to_string(e->offset) + " and length " +
                        std::to_string(e->length) + " runs past the end of the tile data (" +
                        std::to_string(m_header.dataLength) + " bytes)";
                return Broken;
            }
            if (!ReadAt(m_header.dataOffset + e->offset, e->length, tile.bytes, error)) return Broken;
            const bool gz = m_header.tileCompression == PMTilesFormat::Gzip;
            if (!Decompress(tile, gz, error)) return Broken;
            return Found;
        }
        if (depth >= kMaxDepth) {
            error = "leaf directories nest deeper than " + std::to_string(kMaxDepth) + " levels (a loop?)";
            return Broken;
        }
        if (e->offset > m_header.leafLength || e->length > m_header.leafLength - e->offset) {
            error = "leaf directory at offset " + std::to_string(e->offset) + " and length " +
                    std::to_string(e->length) + " runs past the leaf directories (" +
                    std::to_string(m_header.leafLength) + " bytes)";
            return Broken;
        }
        dir = LoadDirectory(m_header.leafOffset + e->offset, e->length, error);
        if (!dir) error = "leaf directory at offset " + std::to_string(e->offset) + ": " + error;
    }
    return Broken;
}

SourceInfo PMTilesTileSource::Info() {
    Open();
    SourceInfo info;
    const PMTilesFormat::Header& h = m_header;
    info.minZoom = h.minZoom;
    info.maxZoom = h.maxZoom;
    const double e7 = 1e-7;
    if (h.minLonE7 < h.maxLonE7 && h.minLatE7 < h.maxLatE7) {
        info.hasBounds = true;
        info.bounds = ZQ_Common::CZQRectDouble(h.minLonE7 * e7, h.minLatE7 * e7, h.maxLonE7 * e7, h.maxLatE7 * e7);
    }
    if (h.centerLonE7 != 0 || h.centerLatE7 != 0 || h.centerZoom != 0) {
        info.hasCenter = true;
        info.center = ZQ_Common::CZQPointDouble(h.centerLonE7 * e7, h.centerLatE7 * e7);
        // Writers fill the header's centre zoom with the highest zoom by habit: too close for a
        // first view, so it is not taken as the default zoom (an MBTiles `center` is).
        info.centerZoom = -1;
    }
    std::string json, error;
    if (!info.hasBounds) {
        // From the directories, without listing a tile: a run of tile ids lies
        // inside the smallest quadtree cell that holds its first and its last
        // tile (the curve fills each cell before it leaves it), whatever
        // number of tiles the run claims.
        const int z = h.maxZoom;
        const uint64_t first = PMTilesFormat::FirstIdOfZoom(z), end = PMTilesFormat::FirstIdOfZoom(z + 1);
        std::shared_ptr<const Directory> root = LoadDirectory(h.rootOffset, h.rootLength, error);
        if (!root) Fail("root directory: " + error);
        const bool ok = Walk(
            *root, first, end,
            [&](const PMTilesFormat::Entry& e) {
                TileId a = PMTilesFormat::TileIdToZxy(std::max(first, e.tileId));
                TileId b = PMTilesFormat::TileIdToZxy(std::min(end, e.tileId + e.runLength) - 1);
                int cz = z;
                while (cz > 0 && !(a.x >> (z - cz) == b.x >> (z - cz) && a.y >> (z - cz) == b.y >> (z - cz))) --cz;
                TileId cell;
                cell.z = cz;
                cell.x = a.x >> (z - cz);
                cell.y = a.y >> (z - cz);
                const ZQ_Common::CZQRectDouble r = WebMercator::TileBounds(cell);
                if (!info.hasBounds) {
                    info.bounds = r;
                    info.hasBounds = true;
                }
                info.bounds.minX = std::min(info.bounds.minX, r.minX);
                info.bounds.minY = std::min(info.bounds.minY, r.minY);
                info.bounds.maxX = std::max(info.bounds.maxX, r.maxX);
                info.bounds.maxY = std::max(info.bounds.maxY, r.maxY);
                return true;
            },
            error);
        if (!ok) Fail(error);
    }
    // Metadata is optional and only for credit: a damaged one is ignored.
    if (h.metadataLength > 0 && h.metadataLength <= kDirectoryLimit &&
        ReadAt(h.metadataOffset, h.metadataLength, json, error)) {
        std::string plain;
        if (h.internalCompression == PMTilesFormat::Gzip && Inflater::Inflate(json, plain, error, kDirectoryLimit))
            json.swap(plain);
        info.attribution = HtmlText::WithoutTags(JsonString(json, "attribution"));
        info.name = JsonString(json, "name");
    }
    return info;
}

}  // namespace zqmap
