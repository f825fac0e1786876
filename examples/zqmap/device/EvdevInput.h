// Touch and mouse input from a Linux input device, or a recording of one.
#pragma once

#include <deque>
#include <string>

#include "InputEvent.h"

namespace zqmap {

/// Reads `struct input_event` records from /dev/input/eventN, or from a
/// regular file holding a recording of such records (as `cat` of the device
/// writes them). Understood: absolute touch (ABS_X / ABS_Y or
/// ABS_MT_POSITION_X / _Y with BTN_TOUCH), a relative mouse (REL_X / REL_Y,
/// BTN_LEFT, REL_WHEEL). Each SYN_REPORT turns what changed into InputEvents.
///
/// On a device, absolute positions are scaled from the axis' range (read
/// with EVIOCGABS) to the picture, and a relative pointer starts in the
/// middle and stays on the picture. A recording's absolute positions are
/// picture pixels; it plays back one report per frame (a Sync event closes
/// each), and Finished() tells when it has played through. Only a regular
/// file or a character device is taken; relative motions and wheel notches
/// are summed in 64 bits and saturated, any int value is safe.
class EvdevInput {
public:
    /// Reads of 64 records one Poll makes at most before giving back control.
    static constexpr int kMaxReads = 64;

    /// Throws ZqmapError (data) naming the path when it cannot be opened.
    EvdevInput(const std::string& path, int width, int height);
    ~EvdevInput();
    EvdevInput(const EvdevInput&) = delete;
    EvdevInput& operator=(const EvdevInput&) = delete;

    bool Poll(InputEvent& event);
    int Descriptor() const { return m_fd; }
    bool Recording() const { return m_recording; }
    bool Finished() const { return m_recording && m_ended && m_events.empty(); }

private:
    void ReadAvailable();
    void Record(int type, int code, int value);
    void Report();
    int Scale(int value, int axis) const;

    std::string m_path;
    int m_fd = -1;
    int m_width, m_height;
    bool m_recording = false;
    bool m_ended = false;
    std::string m_partial;
    std::deque<InputEvent> m_events;
    // Axis ranges of a device: [axis][min, max]; x = 0, y = 1.
    int m_range[2][2] = {{0, 0}, {0, 0}};
    // State between reports.
    int m_x, m_y;
    bool m_down = false;
    bool m_moved = false;
    int m_wheel = 0;
    int m_pressChange = 0;  // +1 pressed, −1 released in this report
};

}  // namespace zqmap
