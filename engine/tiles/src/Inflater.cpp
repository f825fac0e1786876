#include "Inflater.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace zqmap {

bool Inflater::LooksCompressed(const std::string& data) {
    if (data.size() < 2) return false;
    const unsigned b0 = static_cast<unsigned char>(data[0]);
    const unsigned b1 = static_cast<unsigned char>(data[1]);
    if (b0 == 0x1F && b1 == 0x8B) return true;
    // zlib: deflate with a window of at most 32 KiB and a valid check value.
    return (b0 & 0x0F) == 8 && (b0 >> 4) <= 7 && ((b0 << 8) | b1) % 31 == 0;
}

bool Inflater::Inflate(const std::string& data, std::string& out, std::string& error, size_t limit) {
    out.clear();
    if (data.size() > UINT_MAX) {
        error = "compressed data too large";
        return false;
    }
    z_stream s{};
    // 15 + 32: the largest window, and detect gzip or zlib from the header.
    if (inflateInit2(&s, 15 + 32) != Z_OK) {
        error = "cannot start zlib";
        return false;
    }
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    char buffer[64 * 1024];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        s.next_out = reinterpret_cast<Bytef*>(buffer);
        s.avail_out = sizeof buffer;
        rc = inflate(&s, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            const bool truncated = rc == Z_BUF_ERROR && s.avail_in == 0;
            error = truncated ? "truncated compressed data"
                              : std::string("corrupt compressed data (") + (s.msg ? s.msg : "zlib error") + ")";
            inflateEnd(&s);
            return false;
        }
        const size_t produced = sizeof buffer - s.avail_out;
        if (out.size() + produced > limit) {
            error = "decompressed data exceeds " + std::to_string(limit >> 20) + " MiB";
            inflateEnd(&s);
            return false;
        }
        out.append(buffer, produced);
        if (rc == Z_OK && s.avail_in == 0 && s.avail_out != 0) {
            error = "truncated compressed data";
            inflateEnd(&s);
            return false;
        }
    }
    inflateEnd(&s);
    return true;
}

}  // namespace zqmap
