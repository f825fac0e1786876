// Writes fuzz inputs that FuzzInput reads back as chosen values.
#pragma once

#include <cstdint>
#include <string>

namespace zqfuzz {

/// The mirror of FuzzInput: each method appends the bytes that the reader
/// method of the same name turns into the given value, so the seed
/// generator can write meaningful programs for the targets (a line across
/// the surface, a frame after a scroll) that the fuzzer then mutates.
class FuzzSeedWriter {
public:
    void Byte(uint8_t v) { m_bytes.push_back(static_cast<char>(v)); }
    void Bool(bool v) { Byte(v ? 1 : 0); }
    void U16(uint16_t v);
    void Raw32(uint32_t v);
    /// v must lie in [0, bound).
    void Below(uint32_t bound, uint32_t v);
    void Int(int32_t v);
    /// v must lie in [−extent, 2·extent]; others go through Int.
    void Coord(int32_t extent, int32_t v);
    void UInt(uint32_t v) { Int(static_cast<int32_t>(v)); }
    void Double(double v);
    /// Near's "any double" branch, so the value comes out exactly.
    void Near(double v);
    /// ASCII text, at most maxLength characters.
    void Text(size_t maxLength, const std::string& ascii);
    void Bytes(const std::string& raw) { m_bytes += raw; }

    const std::string& Data() const { return m_bytes; }
    /// Writes Data() to path; false when the file cannot be written.
    bool Save(const std::string& path) const;

private:
    std::string m_bytes;
};

}  // namespace zqfuzz
