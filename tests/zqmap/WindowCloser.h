// Closing a window the way a window manager's close button does.
#pragma once

#include <string>

namespace zqmaptest {

/// Sends WM_DELETE_WINDOW to an X window (kept apart from the tests: Xlib's
/// macros clash with ordinary names).
class WindowCloser {
public:
    static bool Close(const std::string& display, unsigned long window);
};

}  // namespace zqmaptest
