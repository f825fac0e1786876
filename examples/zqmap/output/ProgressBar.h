// A progress bar on standard error for long runs.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace zqmap {

/// "label [#######.......] 12/40" rewritten in place with a carriage
/// return. Shown only for more than a few steps, and only when `out` is
/// standard error (or standard output) and that is a terminal: a log file or
/// a pipe would fill with carriage returns, so a short run, a redirected
/// run and a test's string stream stay quiet.
class ProgressBar {
public:
    ProgressBar(std::ostream& out, const std::string& label, size_t total);
    /// True when `out` is one of the standard streams and its file
    /// descriptor is a terminal.
    static bool IsTerminal(const std::ostream& out);
    ~ProgressBar();
    void Step();
    /// Ends the line (also done by the destructor).
    void Finish();

private:
    void Draw();

    std::ostream& m_out;
    std::string m_label;
    size_t m_total;
    size_t m_done = 0;
    bool m_shown;
    bool m_finished = false;
};

}  // namespace zqmap
