#include "PMTilesFormat.h"

#include <algorithm>

namespace zqmap {

namespace {

const int kMaxZoom = 26;

uint64_t ReadU64(const std::string& b, size_t at) {
    uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(k)]);
    return v;
}

int32_t ReadI32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(k)]);
    return static_cast<int32_t>(v);
}

void PutU64(std::string& b, uint64_t v) {
    for (int k = 0; k < 8; ++k) b += static_cast<char>((v >> (8 * k)) & 0xFF);
}

void PutI32(std::string& b, int32_t s) {
    const uint32_t v = static_cast<uint32_t>(s);
    for (int k = 0; k < 4; ++k) b += static_cast<char>((v >> (8 * k)) & 0xFF);
}

void PutVarint(std::string& b, uint64_t v) {
    while (v >= 0x80) {
        b += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    b += static_cast<char>(v);
}

/// A reader of little-endian base-128 varints over a byte string.
class Varints {
public:
    explicit Varints(const std::string& b) : m_b(b) {}
    bool Next(uint64_t& v, std::string& error) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_at >= m_b.size()) {
                error = "truncated varint at byte " + std::to_string(m_at);
                return false;
            }
            const unsigned char c = static_cast<unsigned char>(m_b[m_at++]);
            if (shift == 63 && (c & 0x7E)) break;
            v |= static_cast<uint64_t>(c & 0x7F) << shift;
            if (!(c & 0x80)) return true;
        }
        error = "varint longer than 64 bits at byte " + std::to_string(m_at);
        return false;
    }
    size_t Left() const { return m_b.size() - m_at; }

private:
    const std::string& m_b;
    size_t m_at = 0;
};

}  // namespace

bool PMTilesFormat::ReadHeader(const std::string& b, Header& h, std::string& error) {
    if (b.size() < kHeaderSize) {
        error = "truncated header (" + std::to_string(b.size()) + " of 127 bytes)";
        return false;
    }
    if (b.compare(0, 7, "PMTiles") != 0) {
        error = "no PMTiles header (the file does not start with \"PMTiles\")";
        return false;
    }
    if (static_cast<unsigned char>(b[7]) != 3) {
        error = "PMTiles version " + std::to_string(static_cast<unsigned char>(b[7])) + " (only version 3 is read)";
        return false;
    }
    h.rootOffset = ReadU64(b, 8);
    h.rootLength = ReadU64(b, 16);
    h.metadataOffset = ReadU64(b, 24);
    h.metadataLength = ReadU64(b, 32);
    h.leafOffset = ReadU64(b, 40);
    h.leafLength = ReadU64(b, 48);
    h.dataOffset = ReadU64(b, 56);
    h.dataLength = ReadU64(b, 64);
    h.addressedTiles = ReadU64(b, 72);
    h.tileEntries = ReadU64(b, 80);
    h.tileContents = ReadU64(b, 88);
    h.clustered = b[96] != 0;
    h.internalCompression = static_cast<uint8_t>(b[97]);
    h.tileCompression = static_cast<uint8_t>(b[98]);
    h.tileType = static_cast<uint8_t>(b[99]);
    h.minZoom = static_cast<uint8_t>(b[100]);
    h.maxZoom = static_cast<uint8_t>(b[101]);
    h.minLonE7 = ReadI32(b, 102);
    h.minLatE7 = ReadI32(b, 106);
    h.maxLonE7 = ReadI32(b, 110);
    h.maxLatE7 = ReadI32(b, 114);
    h.centerZoom = static_cast<uint8_t>(b[118]);
    h.centerLonE7 = ReadI32(b, 119);
    h.centerLatE7 = ReadI32(b, 123);
    return true;
}

std::string PMTilesFormat::WriteHeader(const Header& h) {
    std::string b("PMTiles\x03", 8);
    for (uint64_t v : {h.rootOffset, h.rootLength, h.metadataOffset, h.metadataLength, h.leafOffset, h.leafLength,
                       h.dataOffset, h.dataLength, h.addressedTiles, h.tileEntries, h.tileContents})
        PutU64(b, v);
    b += static_cast<char>(h.clustered ? 1 : 0);
    b += static_cast<char>(h.internalCompression);
    b += static_cast<char>(h.tileCompression);
    b += static_cast<char>(h.tileType);
    b += static_cast<char>(h.minZoom);
    b += static_cast<char>(h.maxZoom);
    for (int32_t v : {h.minLonE7, h.minLatE7, h.maxLonE7, h.maxLatE7}) PutI32(b, v);
    b += static_cast<char>(h.centerZoom);
    PutI32(b, h.centerLonE7);
    PutI32(b, h.centerLatE7);
    return b;
}

bool PMTilesFormat::ParseDirectory(const std::string& bytes, std::vector<Entry>& entries, std::string& error) {
    entries.clear();
    Varints in(bytes);
    uint64_t n = 0;
    if (!in.Next(n, error)) return false;
    // Every entry takes at least one byte in each of its four columns.
    if (n > in.Left() / 4) {
        error = "directory claims " + std::to_string(n) + " entries in " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    entries.resize(static_cast<size_t>(n));
    const uint64_t last = FirstIdOfZoom(kMaxZoom + 1);
    uint64_t id = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        uint64_t delta;
        if (!in.Next(delta, error)) return false;
        if (i > 0 && delta == 0) {
            error = "directory entry " + std::to_string(i) + ": tile ids not in ascending order";
            return false;
        }
        if (delta >= last - id) {
            error = "directory entry " + std::to_string(i) + ": tile id beyond zoom " + std::to_string(kMaxZoom);
            return false;
        }
        id += delta;
        entries[i].tileId = id;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        uint64_t v;
        if (!in.Next(v, error)) return false;
        if (v > UINT32_MAX) {
            error = "directory entry " + std::to_string(i) + ": run length beyond 32 bits";
            return false;
        }
        entries[i].runLength = static_cast<uint32_t>(v);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        uint64_t v;
        if (!in.Next(v, error)) return false;
        if (v == 0 || v > UINT32_MAX) {
            error = "directory entry " + std::to_string(i) + ": length " + std::to_string(v) +
                    (v == 0 ? " (an empty entry)" : " beyond 32 bits");
            return false;
        }
        entries[i].length = static_cast<uint32_t>(v);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        uint64_t v;
        if (!in.Next(v, error)) return false;
        if (v == 0 && i > 0) {
            // 0: right after the previous entry's bytes.
            const Entry& p = entries[i - 1];
            if (p.offset > UINT64_MAX - p.length) {
                error = "directory entry " + std::to_string(i) + ": offset overflows";
                return false;
            }
            entries[i].offset = p.offset + p.length;
        } else if (v == 0) {
            error = "directory entry 0: offset given as following a previous entry";
            return false;
        } else {
            entries[i].offset = v - 1;
        }
    }
    if (in.Left() != 0) {
        error = std::to_string(in.Left()) + " bytes after the directory's entries";
        return false;
    }
    return true;
}

std::string PMTilesFormat::WriteDirectory(const std::vector<Entry>& entries) {
    std::string b;
    PutVarint(b, entries.size());
    uint64_t last = 0;
    for (const Entry& e : entries) {
        PutVarint(b, e.tileId - last);
        last = e.tileId;
    }
    for (const Entry& e : entries) PutVarint(b, e.runLength);
    for (const Entry& e : entries) PutVarint(b, e.length);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && entries[i].offset == entries[i - 1].offset + entries[i - 1].length)
            PutVarint(b, 0);
        else
            PutVarint(b, entries[i].offset + 1);
    }
    return b;
}

uint64_t PMTilesFormat::FirstIdOfZoom(int z) { return ((uint64_t(1) << (2 * z)) - 1) / 3; }

uint64_t PMTilesFormat::ZxyToTileId(const TileId& t) {
    uint64_t x = static_cast<uint32_t>(t.x), y = static_cast<uint32_t>(t.y), d = 0;
    for (uint64_t s = (uint64_t(1) << t.z) >> 1; s > 0; s >>= 1) {
        const uint64_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
        d += s * s * ((3 * rx) ^ ry);
        // Rotates the quadrant so that the curve runs on inside it.
        if (ry == 0) {
            if (rx == 1) {
                x = s - 1 - (x & (s - 1));
                y = s - 1 - (y & (s - 1));
            }
            std::swap(x, y);
        }
    }
    return FirstIdOfZoom(t.z) + d;
}

TileId PMTilesFormat::TileIdToZxy(uint64_t tileId) {
    TileId t;
    int z = 0;
    while (z < kMaxZoom && tileId >= FirstIdOfZoom(z + 1)) ++z;
    t.z = z;
    uint64_t d = tileId - FirstIdOfZoom(z), x = 0, y = 0;
    const uint64_t n = uint64_t(1) << z;
    for (uint64_t s = 1; s < n; s <<= 1) {
        const uint64_t rx = 1 & (d / 2), ry = 1 & (d ^ rx);
        if (ry == 0) {
            if (rx == 1) {
                x = s - 1 - x;
                y = s - 1 - y;
            }
            std::swap(x, y);
        }
        x += s * rx;
        y += s * ry;
        d /= 4;
    }
    t.x = static_cast<int>(x);
    t.y = static_cast<int>(y);
    return t;
}

const PMTilesFormat::Entry* PMTilesFormat::FindEntry(const std::vector<Entry>& entries, uint64_t tileId) {
    auto it = std::upper_bound(entries.begin(), entries.end(), tileId,
                               [](uint64_t id, const Entry& e) { return id < e.tileId; });
    if (it == entries.begin()) return nullptr;
    return &*(it - 1);
}

}  // namespace zqmap
