#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

ZqmapError::ZqmapError(Status status, const std::string& message) : std::runtime_error(message), m_status(status) {}

ZqmapError ZqmapError::AboutFile(const std::string& path, const std::string& problem) {
    return ZqmapError(Data, path + ": " + problem);
}

}  // namespace zqmap
