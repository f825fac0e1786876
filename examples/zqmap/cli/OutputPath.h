// Where a command may write: the one rule for every output path.
#pragma once

#include <string>

namespace zqmap {

/// zqmap writes into folders that exist. A path the user gives whose folder
/// is missing is an error naming that path, raised before any work; only
/// zqmap's own defaults (out/ in the working folder) are made for the user.
/// A command that writes a folder of pictures (pan, drive, demo) makes that
/// folder itself when the folder it lies in exists.
class OutputPath {
public:
    /// Checks a file to write. `given` false: the command's default, whose
    /// folders are made.
    static void File(const std::string& path, bool given);
    /// Checks, and makes, a folder to write pictures into.
    static void Folder(const std::string& path, bool given);
};

}  // namespace zqmap
