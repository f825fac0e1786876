#include "OutputPath.h"

#include <filesystem>
#include <system_error>

#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

namespace {

namespace fs = std::filesystem;

/// The folder a path lies in ("." for a bare name).
fs::path FolderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

void Make(const std::string& path, const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw ZqmapError::AboutFile(path, "cannot create the folder " + folder.string() + " (" + ec.message() + ")");
}

void MustBeFolder(const std::string& path, const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return;
    if (fs::exists(folder, ec)) throw ZqmapError::AboutFile(path, folder.string() + " is not a folder");
    throw ZqmapError::AboutFile(path, "no folder " + folder.string() + " (zqmap makes none: create it first)");
}

}  // namespace

void OutputPath::File(const std::string& path, bool given) {
    if (given)
        MustBeFolder(path, FolderOf(path));
    else
        Make(path, FolderOf(path));
}

void OutputPath::Folder(const std::string& path, bool given) {
    std::string bare = path;
    while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
    if (given) MustBeFolder(path, FolderOf(bare));
    Make(path, fs::path(path));
}

}  // namespace zqmap
