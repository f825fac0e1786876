// A progress bar on standard error for long runs.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace zqmap {

/// "label [#######.......] 12/40" rewritten in place with a carriage
/// return. Shown only for more than a few steps; a short run stays quiet.
class ProgressBar {
public:
    ProgressBar(std::ostream& out, const std::string& label, size_t total);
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
