#include "FuzzInput.h"

#include <cstring>
#include <limits>

namespace zqfuzz {

FuzzInput::FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

uint8_t FuzzInput::Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

uint32_t FuzzInput::Raw32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return v;
}

uint16_t FuzzInput::U16() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
}

// A bound up to 256 costs one byte and a larger one four, so moving a bound across 256 shifts all
// later reads. A bound of 0 consumes nothing.
uint32_t FuzzInput::Below(uint32_t bound) {
    if (bound == 0) return 0;
    if (bound <= 256) return Byte() % bound;
    return Raw32() % bound;
}

int32_t FuzzInput::Int() {
    switch (Byte() % 16) {
        case 0: return 0;
        case 1: return 1;
        case 2: return -1;
        case 3: return std::numeric_limits<int32_t>::max();
        case 4: return std::numeric_limits<int32_t>::min();
        case 5: return std::numeric_limits<int32_t>::max() - 1;
        case 6: return std::numeric_limits<int32_t>::min() + 1;
        case 7: return static_cast<int8_t>(Byte());
        case 8: return static_cast<int16_t>(U16());
        default: return static_cast<int32_t>(Raw32());
    }
}

// Six selectors in eight give a value from -extent to 2 * extent: for extent 64 the span is 193,
// so results run from -64 to 128. The 64-bit arithmetic keeps 3 * extent from overflowing. The
// extent must not be negative, or span could reach zero or below.
int32_t FuzzInput::Coord(int32_t extent) {
    const uint8_t sel = Byte();
    if (sel % 8 < 6) {
        const int64_t span = 3 * static_cast<int64_t>(extent) + 1;
        const uint32_t v = U16();
        return static_cast<int32_t>(static_cast<int64_t>(v) % span - extent);
    }
    return Int();
}

uint32_t FuzzInput::UInt() { return static_cast<uint32_t>(Int()); }

double FuzzInput::Double() {
    switch (Byte() % 16) {
        case 0: return 0.0;
        case 1: return -0.0;
        case 2: return std::numeric_limits<double>::quiet_NaN();
        case 3: return std::numeric_limits<double>::infinity();
        case 4: return -std::numeric_limits<double>::infinity();
        case 5: return 1e308;
        case 6: return -1e308;
        case 7: return std::numeric_limits<double>::denorm_min();
        case 8: return std::numeric_limits<double>::max();
        case 9: return 1.0;
        case 10: return -1.0;
        case 11: return static_cast<int8_t>(Byte());
        default: {
            // The low word is read first, and memcpy reinterprets the bits without breaking
            // aliasing rules.
            uint64_t bits = Raw32();
            bits |= static_cast<uint64_t>(Raw32()) << 32;
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
    }
}

// The 16-bit draw maps 0 to centre - spread / 2 and 65535 to centre + spread / 2, so an exhausted
// input gives the lower edge, not the centre.
double FuzzInput::Near(double centre, double spread) {
    if (Byte() % 4 == 3) return Double();
    const uint32_t v = U16();
    return centre + (static_cast<double>(v) / 65535.0 - 0.5) * spread;
}

std::wstring FuzzInput::Text(size_t maxLength) {
    const size_t length = Below(static_cast<uint32_t>(maxLength + 1));
    std::wstring s;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t sel = Byte();
        const uint8_t b = Byte();
        uint32_t c;
        switch (sel % 8) {
            case 4: c = 0x0E01 + b % 0x5A; break;                      // Thai
            case 5: c = 0x4E00 + ((b << 8) | Byte()) % 0x5000; break;  // CJK
            case 6: c = 0x0300 + b % 0x70; break;                      // combining marks
            case 7: c = Raw32(); break;                                // anything, invalid included
            default: c = b % 96 == 95 ? 0x0A : 0x20 + b % 96; break;   // ASCII and line breaks
        }
        if (c == 0) c = 0x20;
        s.push_back(static_cast<wchar_t>(c));
    }
    return s;
}

std::string FuzzInput::Bytes(size_t maxBytes) {
    const size_t n = Remaining() < maxBytes ? Remaining() : maxBytes;
    std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
    return s;
}

}  // namespace zqfuzz
