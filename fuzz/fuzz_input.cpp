// Fuzz target: the files `zqmap view` and `zqmap drive` read besides tiles
// and styles: route files and input recordings.
//
// Input: one byte that chooses the reader, then the file's bytes. An even
// first byte reads the rest as a route (GeoJSON or GPX, as --route does);
// an odd one plays it back as an evdev recording (as --input does) at a
// 480 x 272 picture until it has played through, every event taken.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ZQ_Common/Tiles/ZqmapError.h"
#include "device/EvdevInput.h"
#include "route/RouteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        try {
            zqmap::RouteFile::Parse(bytes, "fuzz-route");
        } catch (const zqmap::ZqmapError&) {
            // A bad route is reported; that is all it may do.
        }
        return 0;
    }
    const int fd = memfd_create("zq-fuzz-input", 0);
    if (fd < 0) return 0;
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(fd);
        return 0;
    }
    zqmap::EvdevInput input("/proc/self/fd/" + std::to_string(fd), 480, 272);
    zqmap::InputEvent e;
    // Each poll that finds nothing reads on; the playback ends within one poll a record.
    for (size_t polls = 0; !input.Finished() && polls <= bytes.size(); ++polls)
        while (input.Poll(e)) {
        }
    close(fd);
    return 0;
}
