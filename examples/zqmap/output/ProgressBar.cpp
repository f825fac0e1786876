#include "ProgressBar.h"

#include <unistd.h>

#include <iostream>

namespace zqmap {

ProgressBar::ProgressBar(std::ostream& out, const std::string& label, size_t total)
    : m_out(out), m_label(label), m_total(total), m_shown(total > 4 && IsTerminal(out)) {
    if (m_shown) Draw();
}

bool ProgressBar::IsTerminal(const std::ostream& out) {
    if (&out == &std::cerr || &out == &std::clog) return ::isatty(STDERR_FILENO) == 1;
    if (&out == &std::cout) return ::isatty(STDOUT_FILENO) == 1;
    return false;
}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Step() {
    // Extra steps are ignored, so filled cannot exceed width and width - filled cannot wrap
    // around.
    if (m_done < m_total) ++m_done;
    if (m_shown) Draw();
}

void ProgressBar::Finish() {
    // Keeps the destructor from adding a second newline after an explicit call.
    if (m_finished) return;
    m_finished = true;
    if (m_shown) m_out << "\n" << std::flush;
}

void ProgressBar::Draw() {
    const size_t width = 30;
    const size_t filled = m_total ? m_done * width / m_total : width;
    m_out << "\r" << m_label << " [" << std::string(filled, '#') << std::string(width - filled, '.') << "] " << m_done
          << "/" << m_total << std::flush;
}

}  // namespace zqmap
