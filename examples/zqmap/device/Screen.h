// What the view's loop draws into and reads input from.
#pragma once

#include "InputEvent.h"
#include "ZQMap.h"

namespace zqmap {

/// The device's display and its input, as `zqmap view` drives them: an SDL
/// window on a desktop, or a Linux framebuffer with evdev input and keys
/// from the terminal.
class Screen {
public:
    virtual ~Screen();
    /// Shows a finished picture of the map's size.
    virtual void Present(const ZQ_Common::CGraphics& picture) = 0;
    /// Takes the next input event that is waiting; false when none is.
    virtual bool Poll(InputEvent& event) = 0;
    /// Sleeps until input arrives or `milliseconds` have passed.
    virtual void Wait(int milliseconds) = 0;
    /// True when the input has ended for good (a recording played through).
    virtual bool Finished() const { return false; }
};

}  // namespace zqmap
