#include "FuzzSeedWriter.h"

#include <cstring>
#include <fstream>

namespace zqfuzz {

void FuzzSeedWriter::U16(uint16_t v) {
    Byte(static_cast<uint8_t>(v & 0xFF));
    Byte(static_cast<uint8_t>(v >> 8));
}

void FuzzSeedWriter::Raw32(uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
}

void FuzzSeedWriter::Below(uint32_t bound, uint32_t v) {
    if (bound <= 256)
        Byte(static_cast<uint8_t>(v));
    else
        Raw32(v);
}

void FuzzSeedWriter::Int(int32_t v) {
    Byte(9);  // the raw branch
    Raw32(static_cast<uint32_t>(v));
}

void FuzzSeedWriter::Coord(int32_t extent, int32_t v) {
    // The offset must fit U16: with extent 100, -30 is stored as 70.
    if (v >= -extent && v <= 2 * extent && v + extent < 65536) {
        Byte(0);
        U16(static_cast<uint16_t>(v + extent));
    } else {
        Byte(7);
        Int(v);
    }
}

void FuzzSeedWriter::Double(double v) {
    Byte(12);  // raw bits
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Raw32(static_cast<uint32_t>(bits));
    Raw32(static_cast<uint32_t>(bits >> 32));
}

void FuzzSeedWriter::Near(double v) {
    Byte(3);
    Double(v);
}

void FuzzSeedWriter::Text(size_t maxLength, const std::string& ascii) {
    const size_t n = ascii.size() < maxLength ? ascii.size() : maxLength;
    Below(static_cast<uint32_t>(maxLength + 1), static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(ascii[i]);
        Byte(0);
        // Printable ASCII maps to 0 to 94 ('A' gives 33), and newline takes the next index, 95.
        Byte(c == '\n' ? 95 : static_cast<uint8_t>(c - 0x20));
    }
}

bool FuzzSeedWriter::Save(const std::string& path) const {
    std::ofstream f(path, std::ios::binary);
    f.write(m_bytes.data(), static_cast<std::streamsize>(m_bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace zqfuzz
