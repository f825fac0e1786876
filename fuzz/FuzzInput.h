// Reads the typed values a fuzz target needs out of the fuzzer's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zqfuzz {

/// A cursor over one fuzz input. Every read succeeds: past the end the
/// input reads as zeros, so a target never has to check for running out,
/// and Done() tells it to stop looping.
///
/// Numbers are read through a selector byte that picks either a raw value
/// or one of the values that break arithmetic (0, ±1, the int32 limits,
/// NaN, infinities, ±1e308, the smallest subnormal). A mutated byte then
/// jumps straight to a hostile value instead of hoping a random bit pattern
/// lands on one, and seeds written with the same encoding stay readable.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size);

    bool Done() const { return m_pos >= m_size; }
    size_t Remaining() const { return m_pos < m_size ? m_size - m_pos : 0; }

    uint8_t Byte();
    bool Bool() { return (Byte() & 1) != 0; }
    /// Two raw bytes, little-endian.
    uint16_t U16();
    /// Four raw bytes, little-endian.
    uint32_t Raw32();
    /// A value in [0, bound) (0 when bound is 0).
    uint32_t Below(uint32_t bound);
    /// Any int32: selector, then maybe a raw value.
    int32_t Int();
    /// An int32 near a surface of the given size: usually inside a few sizes
    /// of it, sometimes anywhere.
    int32_t Coord(int32_t extent);
    /// Any unsigned int (a width, a spacing, a continuation value).
    uint32_t UInt();
    /// Any double: NaN, infinities, huge, tiny, negative zero or raw bits.
    double Double();
    /// A double near `centre`, `spread` wide, or any double.
    double Near(double centre, double spread);
    /// A zero-free wide string of at most maxLength code units, mixing
    /// Latin, Thai, CJK, combining marks and invalid code points.
    std::wstring Text(size_t maxLength);
    /// The rest of the input, or at most maxBytes of it.
    std::string Bytes(size_t maxBytes);

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

}  // namespace zqfuzz
