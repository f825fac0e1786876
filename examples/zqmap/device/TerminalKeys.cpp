/*
 * Turns bytes from standard input and termination signals into InputEvents. The constructor
 * installs the signal handlers and switches the terminal's mode, and the destructor undoes both.
 * Poll() checks the interrupt flag first, then adds new bytes to m_pending and decodes one key per
 * call from its front.
 */
#include "TerminalKeys.h"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <csignal>

namespace zqmap {

namespace {

std::atomic<bool> g_interrupted{false};

// Only sets a flag, since little else is allowed in a signal handler; Poll() turns it into a Quit.
extern "C" void OnInterrupt(int) { g_interrupted = true; }

}  // namespace

TerminalKeys::TerminalKeys() {
    g_interrupted = false;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    // When input is not a terminal, m_active stays false and Poll() reports interrupts only.
    if (!::isatty(0) || ::tcgetattr(0, &m_saved) != 0) return;
    struct termios raw = m_saved;
    // ISIG is left alone, so Ctrl-C still raises SIGINT.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With both at zero, read() returns at once even when nothing was typed, so Poll() never
    // blocks.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    m_active = ::tcsetattr(0, TCSANOW, &raw) == 0;
}

TerminalKeys::~TerminalKeys() {
    if (m_active) ::tcsetattr(0, TCSANOW, &m_saved);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

bool TerminalKeys::Poll(InputEvent& event) {
    event = InputEvent();
    if (g_interrupted) {
        g_interrupted = false;
        event.kind = InputEvent::Quit;
        return true;
    }
    if (!m_active) return false;
    char buffer[64];
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n > 0) m_pending.append(buffer, static_cast<size_t>(n));
    while (!m_pending.empty()) {
        event.kind = InputEvent::Key;
        if (m_pending[0] == '\x1b') {
            // ESC [ A/B/C/D, ESC [ 5 ~ and ESC [ 6 ~; a lone ESC quits.
            if (m_pending.size() >= 3 && m_pending[1] == '[') {
                const char c = m_pending[2];
                size_t used = 3;
                int key = 0;
                if (c == 'A')
                    key = InputEvent::KeyUp;
                else if (c == 'B')
                    key = InputEvent::KeyDown;
                else if (c == 'C')
                    key = InputEvent::KeyRight;
                else if (c == 'D')
                    key = InputEvent::KeyLeft;
                else if ((c == '5' || c == '6') && m_pending.size() >= 4 && m_pending[3] == '~') {
                    key = c == '5' ? InputEvent::KeyPageUp : InputEvent::KeyPageDown;
                    used = 4;
                }
                m_pending.erase(0, used);
                // An unknown sequence such as ESC [ H is dropped whole and decoding goes on.
                if (key == 0) continue;
                event.key = key;
                return true;
            }
            m_pending.erase(0, 1);
            event.key = 'q';
            return true;
        }
        // The unsigned cast keeps bytes from 0x80 up positive and below KeyLeft (256).
        event.key = static_cast<unsigned char>(m_pending[0]);
        m_pending.erase(0, 1);
        return true;
    }
    return false;
}

}  // namespace zqmap
