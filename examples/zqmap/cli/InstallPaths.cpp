#include "InstallPaths.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zqmap {

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Asks Linux for the program's own path: /usr/bin/zqmap gives /usr/bin. readlink adds no closing
// zero, so the string is built from the returned length.
std::string ProgramFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

std::string InstallPaths::DataDirectory() {
    const char* env = std::getenv("ZQMAP_DATA");
    if (env && *env) return env;
    const std::string folder = ProgramFolder();
    if (folder.empty()) return "";
    // The first fits a program in a bin folder beside share, the second a program lying right next
    // to share.
    for (const std::string& candidate : {folder + "/../share/zqmap", folder + "/share/zqmap"})
        if (IsDirectory(candidate)) return candidate;
    return "";
}

std::string InstallPaths::DefaultStyle() { return DataDirectory() + "/styles/day.json"; }

std::string InstallPaths::DefaultTiles() {
    const char* env = std::getenv("ZQMAP_TILES");
    if (env && *env) return env;
    return DataDirectory() + "/sample/bangkok";
}

std::string InstallPaths::Style(const std::string& name) {
    // For "day" the order is a file of that name, styles/day.json, then
    // styles/third-party/day/style.json. If none exists the result is still a path, so callers
    // must expect a missing file.
    if (name.find('/') != std::string::npos || IsFile(name)) return name;
    const std::string data = DataDirectory();
    const std::string own = data + "/styles/" + name + ".json";
    if (IsFile(own)) return own;
    const std::string third = data + "/styles/third-party/" + name + "/style.json";
    if (IsFile(third)) return third;
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0 ? name : own;
}

// True for a bare word such as "day"; false for "day.json", for a path with a slash and for an
// existing file.
bool InstallPaths::IsStyleName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           !(name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) && !IsFile(name);
}

std::vector<std::string> InstallPaths::StyleNames() {
    std::vector<std::string> own, third;
    const std::string data = DataDirectory();
    if (data.empty()) return own;
    std::error_code ec;
    // With ec, a folder that is missing yields an empty range instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(data + "/styles", ec))
        if (e.path().extension() == ".json" && IsFile(e.path().string())) own.push_back(e.path().stem().string());
    for (const auto& e : std::filesystem::directory_iterator(data + "/styles/third-party", ec))
        if (IsFile((e.path() / "style.json").string())) third.push_back(e.path().filename().string());
    // Sorted separately, so that the names from styles come before the third-party ones.
    std::sort(own.begin(), own.end());
    std::sort(third.begin(), third.end());
    own.insert(own.end(), third.begin(), third.end());
    return own;
}

bool InstallPaths::ThirdPartyFetched() {
    const std::string link = DataDirectory() + "/styles/third-party";
    struct stat st {};
    return !(::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(link.c_str(), &st) != 0);
}

}  // namespace zqmap
