#include "ZQ_Common/Tiles/Deflater.h"

#include <zlib.h>

#include <stdexcept>

namespace zqmap {

std::string Deflater::Gzip(const std::string& data) {
    z_stream s{};
    // 15 + 16: the largest window, with a gzip header.
    if (deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cannot start zlib");
    std::string out(deflateBound(&s, static_cast<uLong>(data.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&s, Z_FINISH);
    deflateEnd(&s);
    if (rc != Z_STREAM_END) throw std::runtime_error("gzip compression failed");
    out.resize(s.total_out);
    return out;
}

}  // namespace zqmap
