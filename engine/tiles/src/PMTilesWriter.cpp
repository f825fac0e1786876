#include "PMTilesWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include "ZQ_Common/Tiles/Deflater.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

namespace {

const size_t kRootLimit = 16384;

int32_t E7(double degrees) { return static_cast<int32_t>(std::lround(degrees * 1e7)); }

std::string JsonText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

}  // namespace

PMTilesWriter::PMTilesWriter(const std::string& path) : m_path(path), m_scratch(path + ".data") {
    m_data = std::fopen(m_scratch.c_str(), "wb+");
    // The scratch file is the writer's own business: a failure names the archive asked for.
    if (!m_data) throw ZqmapError::AboutFile(m_path, std::string("cannot be created (") + std::strerror(errno) + ")");
}

PMTilesWriter::~PMTilesWriter() {
    if (m_data) std::fclose(m_data);
    std::remove(m_scratch.c_str());
    if (!m_finished) std::remove(m_path.c_str());
}

void PMTilesWriter::Add(const TileId& id, const std::string& gz, uint64_t key1, uint64_t key2) {
    auto found = m_contentAt.find({key1, key2});
    if (found == m_contentAt.end()) {
        if (gz.size() > UINT32_MAX) throw ZqmapError::AboutFile(m_path, "tile " + id.ToString() + " is over 4 GiB");
        if (std::fwrite(gz.data(), 1, gz.size(), m_data) != gz.size())
            throw ZqmapError::AboutFile(m_path, std::string("cannot be written (") + std::strerror(errno) + ")");
        found = m_contentAt
                    .emplace(std::make_pair(key1, key2), std::make_pair(m_dataLength, static_cast<uint32_t>(gz.size())))
                    .first;
        m_dataLength += gz.size();
        ++m_contents;
    }
    m_addresses.push_back(Address{PMTilesFormat::ZxyToTileId(id), found->second.first, found->second.second});
    m_minZoom = std::min(m_minZoom, id.z);
    m_maxZoom = std::max(m_maxZoom, id.z);
    ++m_addressed;
}

void PMTilesWriter::Finish(const SourceInfo& info) {
    if (m_addresses.empty()) throw ZqmapError::AboutFile(m_path, "no tiles to write");
    std::sort(m_addresses.begin(), m_addresses.end(),
              [](const Address& a, const Address& b) { return a.tileId < b.tileId; });
    // Runs: consecutive tile ids of one content become one entry.
    std::vector<PMTilesFormat::Entry> entries;
    for (const Address& a : m_addresses) {
        if (!entries.empty() && entries.back().tileId == a.tileId)
            throw ZqmapError::AboutFile(m_path, "two tiles at one address");
        PMTilesFormat::Entry* last = entries.empty() ? nullptr : &entries.back();
        if (last && last->offset == a.offset && last->length == a.length &&
            last->tileId + last->runLength == a.tileId && last->runLength < UINT32_MAX) {
            ++last->runLength;
            continue;
        }
        entries.push_back(PMTilesFormat::Entry{a.tileId, a.offset, a.length, 1});
    }
    // The root alone when it fits; else leaves of a size that lets the root fit.
    std::string root = Deflater::Gzip(PMTilesFormat::WriteDirectory(entries));
    std::string leaves;
    for (size_t leafSize = 4096; root.size() > kRootLimit; leafSize *= 2) {
        std::vector<PMTilesFormat::Entry> pointers;
        leaves.clear();
        for (size_t at = 0; at < entries.size(); at += leafSize) {
            const std::vector<PMTilesFormat::Entry> part(entries.begin() + at,
                                                         entries.begin() + std::min(entries.size(), at + leafSize));
            const std::string leaf = Deflater::Gzip(PMTilesFormat::WriteDirectory(part));
            pointers.push_back(
                PMTilesFormat::Entry{part.front().tileId, leaves.size(), static_cast<uint32_t>(leaf.size()), 0});
            leaves += leaf;
        }
        root = Deflater::Gzip(PMTilesFormat::WriteDirectory(pointers));
    }
    std::string json = "{\"name\":" + JsonText(info.name.empty() ? "zqmap" : info.name) +
                       ",\"attribution\":" + JsonText(info.attribution) + ",\"vector_layers\":[]}";
    const std::string metadata = Deflater::Gzip(json);

    PMTilesFormat::Header h;
    h.rootOffset = PMTilesFormat::kHeaderSize;
    h.rootLength = root.size();
    h.metadataOffset = h.rootOffset + h.rootLength;
    h.metadataLength = metadata.size();
    h.leafOffset = h.metadataOffset + h.metadataLength;
    h.leafLength = leaves.size();
    h.dataOffset = h.leafOffset + h.leafLength;
    h.dataLength = m_dataLength;
    h.addressedTiles = m_addressed;
    h.tileEntries = entries.size();
    h.tileContents = m_contents;
    h.clustered = false;
    h.internalCompression = PMTilesFormat::Gzip;
    h.tileCompression = PMTilesFormat::Gzip;
    h.tileType = 1;
    h.minZoom = static_cast<uint8_t>(m_minZoom);
    h.maxZoom = static_cast<uint8_t>(m_maxZoom);
    if (info.hasBounds) {
        h.minLonE7 = E7(info.bounds.minX);
        h.minLatE7 = E7(info.bounds.minY);
        h.maxLonE7 = E7(info.bounds.maxX);
        h.maxLatE7 = E7(info.bounds.maxY);
    }
    const ZQ_Common::CZQPointDouble c = info.hasCenter
                                            ? info.center
                                            : ZQ_Common::CZQPointDouble((info.bounds.minX + info.bounds.maxX) / 2,
                                                                        (info.bounds.minY + info.bounds.maxY) / 2);
    h.centerLonE7 = E7(c.x);
    h.centerLatE7 = E7(c.y);
    h.centerZoom = static_cast<uint8_t>(info.centerZoom >= 0 ? info.centerZoom : m_maxZoom);

    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    if (!out) throw ZqmapError::AboutFile(m_path, "cannot be created");
    const std::string header = PMTilesFormat::WriteHeader(h);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(root.data(), static_cast<std::streamsize>(root.size()));
    out.write(metadata.data(), static_cast<std::streamsize>(metadata.size()));
    out.write(leaves.data(), static_cast<std::streamsize>(leaves.size()));
    std::fflush(m_data);
    std::rewind(m_data);
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, m_data)) > 0) out.write(buffer, static_cast<std::streamsize>(n));
    out.close();
    if (!out) throw ZqmapError::AboutFile(m_path, "cannot be written");
    m_finished = true;
}

}  // namespace zqmap
