#include "BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

std::string BoundedFile::Size(uint64_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string BoundedFile::Read(const std::string& path, uint64_t limit, const std::string& what) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw ZqmapError::AboutFile(path, "cannot read the " + what + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode))
        throw ZqmapError::AboutFile(
            path, std::string(S_ISDIR(st.st_mode) ? "a folder" : "not a regular file") + ", not a " + what);
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit)
        throw ZqmapError::AboutFile(path, "larger than " + Size(limit) + ", the most a " + what + " may be");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ZqmapError::AboutFile(path, "cannot read the " + what + ": " + std::strerror(errno));
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            throw ZqmapError::AboutFile(path, "cannot read the " + what + ": " + std::strerror(e));
        }
        if (n == 0) break;
        if (text.size() + static_cast<uint64_t>(n) > limit) {
            ::close(fd);
            throw ZqmapError::AboutFile(path, "larger than " + Size(limit) + ", the most a " + what + " may be");
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace zqmap
