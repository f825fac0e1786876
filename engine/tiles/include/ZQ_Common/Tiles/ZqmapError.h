// The error the map engine's tile operations and zqmap report with.
#pragma once

#include <stdexcept>
#include <string>

#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// A failure to report as one line on standard error and an exit status:
/// 2 for a usage error (unknown option, impossible value), 1 for a data
/// error (missing path, unreadable or invalid input, unwritable output).
class ZQ_TILES_API ZqmapError : public std::runtime_error {
public:
    enum Status { Data = 1, Usage = 2 };

    ZqmapError(Status status, const std::string& message);
    /// A data error about one file: "path: problem".
    static ZqmapError AboutFile(const std::string& path, const std::string& problem);

    Status status() const { return m_status; }

private:
    Status m_status;
};

}  // namespace zqmap
