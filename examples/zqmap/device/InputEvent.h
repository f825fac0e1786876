// One piece of input to the map's screen: touch, mouse, wheel or key.
#pragma once

namespace zqmap {

/// Input as the view's loop sees it, whatever produced it (an SDL window,
/// an evdev device or recording, the terminal). Positions are pixels of the
/// map's picture.
struct InputEvent {
    enum Kind {
        Press,    // finger down or left button down at (x, y)
        Release,  // finger up or button up at (x, y)
        Motion,   // the pointer is now at (x, y)
        Wheel,    // `wheel` notches (positive: away from the user) at (x, y)
        Key,      // `key`: a character, or one of the Keys below
        Expose,   // the screen lost its picture and needs it again
        Sync,     // end of one report of a recording: a frame may be drawn here
        Quit      // the window was closed or the program interrupted
    };
    enum Keys { KeyLeft = 256, KeyRight, KeyUp, KeyDown, KeyPageUp, KeyPageDown };

    Kind kind = Motion;
    int x = 0, y = 0;
    int wheel = 0;
    int key = 0;
};

}  // namespace zqmap
