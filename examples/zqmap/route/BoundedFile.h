// A whole input file read within a size limit.
#pragma once

#include <cstdint>
#include <string>

namespace zqmap {

/// Reads a file that zqmap takes whole (a route): only a regular file or
/// a character device (a pipe's end such as /dev/stdin) is read, and at
/// most `limit` bytes of it, so a folder, a FIFO that never ends or
/// /dev/zero is refused at once or after `limit` bytes, never read without
/// bound. Throws ZqmapError (data) "PATH: problem", naming the limit when
/// it is passed.
class BoundedFile {
public:
    static std::string Read(const std::string& path, uint64_t limit, const std::string& what);
    /// "4 MiB" or "300 bytes".
    static std::string Size(uint64_t bytes);
};

}  // namespace zqmap
