#include "ZQ_Common/Tiles/TileArchiveWriter.h"

#include "MBTilesWriter.h"
#include "PMTilesWriter.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

TileArchiveWriter::~TileArchiveWriter() {}

std::unique_ptr<TileArchiveWriter> TileArchiveWriter::Create(const std::string& path) {
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    auto ends = [&](const char* ext) {
        const std::string e(ext);
        return lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".pmtiles")) return std::unique_ptr<TileArchiveWriter>(new PMTilesWriter(path));
    if (ends(".mbtiles")) return std::unique_ptr<TileArchiveWriter>(new MBTilesWriter(path));
    throw ZqmapError(ZqmapError::Usage, "zqmap convert: " + path + ": the archive must end in .mbtiles or .pmtiles");
}

void TileArchiveWriter::ContentKey(const std::string& bytes, uint64_t& key1, uint64_t& key2) {
    // FNV-1a and a multiply-rotate hash: 128 bits, no collision in practice.
    uint64_t a = 1469598103934665603ull, b = 0x9E3779B97F4A7C15ull ^ bytes.size();
    for (unsigned char c : bytes) {
        a = (a ^ c) * 1099511628211ull;
        b = (b ^ c) * 0xC2B2AE3D27D4EB4Full;
        b = (b << 31) | (b >> 33);
    }
    key1 = a;
    key2 = b;
}

}  // namespace zqmap
