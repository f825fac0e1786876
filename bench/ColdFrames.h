// How many frame buffers a floor benchmark cycles through so that none of
// them is still in the cache when its turn comes again.
#pragma once

#include <cstddef>

namespace zqbench {

/// The size of the last-level cache and the ring length that defeats it.
/// A frame of 480 × 272 (522 KB) fits many times into a server's last-level
/// cache, so copying one frame over and over measures the cache, not the
/// memory a device's frame lives in. Cycling through a ring of buffers
/// whose total exceeds the cache makes every copy read and write memory.
class ColdFrames {
public:
    /// The largest cache of the processor running the program, in bytes:
    /// the highest-level cache of CPU 0 in sysfs (what one core shares),
    /// else sysconf's level-3 size, else 64 MiB.
    static size_t LastLevelCacheBytes();
    /// Buffers of `bytes` each to cycle through so that together they hold
    /// more than twice the last-level cache (at least two).
    static size_t RingLength(size_t bytes);
};

}  // namespace zqbench
