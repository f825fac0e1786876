// Keys typed into the terminal, for a framebuffer that has no keyboard of its own.
#pragma once

#include <termios.h>
#include <string>

#include "InputEvent.h"

namespace zqmap {

/// Reads keys from standard input while it is a terminal, switched to
/// unbuffered input without echo for the object's life (restored after, and
/// on Ctrl-C, which ends the loop with a Quit event). Arrow and page keys
/// arrive as the terminal's escape sequences and become InputEvent keys.
class TerminalKeys {
public:
    TerminalKeys();
    ~TerminalKeys();
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    bool Active() const { return m_active; }
    bool Poll(InputEvent& event);
    int Descriptor() const { return m_active ? 0 : -1; }

private:
    bool m_active = false;
    struct termios m_saved {};
    std::string m_pending;
};

}  // namespace zqmap
