#include "ColdFrames.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace zqbench {

namespace {

/// "32768K", "1M" or a plain byte count, as sysfs writes cache sizes.
size_t ParseSize(const std::string& text) {
    size_t n = 0, i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') n = n * 10 + static_cast<size_t>(text[i++] - '0');
    if (i < text.size() && (text[i] == 'K' || text[i] == 'k')) return n << 10;
    if (i < text.size() && (text[i] == 'M' || text[i] == 'm')) return n << 20;
    return n;
}

}  // namespace

size_t ColdFrames::LastLevelCacheBytes() {
    size_t best = 0;
    int bestLevel = 0;
    for (int index = 0; index < 16; ++index) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        std::ifstream levelFile(dir + "level"), sizeFile(dir + "size");
        int level = 0;
        std::string size;
        if (!(levelFile >> level) || !(sizeFile >> size)) continue;
        const size_t bytes = ParseSize(size);
        if (level > bestLevel || (level == bestLevel && bytes > best)) {
            bestLevel = level;
            best = bytes;
        }
    }
#ifdef _SC_LEVEL3_CACHE_SIZE
    // sysconf may give the whole package's level-3 cache; sysfs gives the
    // slice one core shares, the one that matters for a single thread.
    if (best == 0) {
        const long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
        if (l3 > 0) best = static_cast<size_t>(l3);
    }
#endif
    return best ? best : size_t(64) << 20;
}

size_t ColdFrames::RingLength(size_t bytes) {
    if (bytes == 0) return 2;
    return std::max<size_t>(2, 2 * LastLevelCacheBytes() / bytes + 1);
}

}  // namespace zqbench
