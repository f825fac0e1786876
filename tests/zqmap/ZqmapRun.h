// Runs zqmap's commands in the test process, and gives each test a folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zqmaptest {

/// zqmap as the command line runs it (`Commands::Run`), with what it printed
/// kept, and the scratch folders the command tests write into.
class ZqmapRun {
public:
    struct Outcome {
        int status;
        std::string out;
        std::string err;
    };
    static Outcome Run(const std::vector<std::string>& args);
    /// An empty folder `<test output>/<group>/<name>`, made anew each time.
    static std::filesystem::path Scratch(const std::string& group, const std::string& name);
};

}  // namespace zqmaptest
