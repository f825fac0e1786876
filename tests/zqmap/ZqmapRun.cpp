#include "ZqmapRun.h"

#include <sstream>

#include "cli/Commands.h"

namespace zqmaptest {

ZqmapRun::Outcome ZqmapRun::Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = zqmap::Commands::Run(args, out, err);
    return {status, out.str(), err.str()};
}

std::filesystem::path ZqmapRun::Scratch(const std::string& group, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(ZQ_TEST_OUTPUT_DIR) / group / name;
    // Clearing first keeps an earlier run's files from satisfying a test.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace zqmaptest
