// The main of a fuzz target built without libFuzzer: runs the target once on
// every file named on the command line, or on every file of a folder named
// there, so corpora and crash reproducers replay with any compiler.
//
//   zq_fuzz_draw2d_replay [-v] [-timeout=SECONDS] FILE_OR_FOLDER...
//
// An input that takes longer than the timeout (default 10 s) ends the run
// with exit code 70, naming the input; a crash or sanitizer report ends it as
// it would end the fuzzer.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The input being run, for the timeout message (a signal handler may only
// read it).
char g_current[4096];

void OnAlarm(int) {
    const char head[] = "replay: timeout on ";
    ssize_t ignored = write(2, head, sizeof head - 1);
    ignored = write(2, g_current, std::strlen(g_current));
    ignored = write(2, "\n", 1);
    (void)ignored;
    _exit(70);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    bool verbose = false;
    unsigned timeout = 10;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-v") {
            verbose = true;
        } else if (arg.rfind("-timeout=", 0) == 0) {
            timeout = static_cast<unsigned>(std::strtoul(arg.c_str() + 9, nullptr, 10));
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "replay: unknown option %s\n", arg.c_str());
            return 2;
        } else if (fs::is_directory(arg)) {
            std::vector<std::string> inFolder;
            for (const fs::directory_entry& e : fs::directory_iterator(arg))
                if (e.is_regular_file()) inFolder.push_back(e.path().string());
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else if (fs::is_regular_file(arg)) {
            files.push_back(arg);
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", arg.c_str());
            return 2;
        }
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [-v] [-timeout=SECONDS] FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    std::signal(SIGALRM, OnAlarm);
    std::vector<uint8_t> data;
    for (const std::string& path : files) {
        if (!ReadFile(path, data)) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 2;
        }
        std::snprintf(g_current, sizeof g_current, "%s", path.c_str());
        if (verbose) std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), data.size());
        alarm(timeout);
        // A copy of exactly the input's size, so reading past it is caught.
        std::vector<uint8_t> exact(data);
        LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
        alarm(0);
    }
    std::printf("replay: %zu inputs, no failure\n", files.size());
    return 0;
}
