#include "EvdevInput.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>

#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

EvdevInput::EvdevInput(const std::string& path, int width, int height)
    : m_path(path), m_width(width), m_height(height), m_x(width / 2), m_y(height / 2) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw ZqmapError::AboutFile(path, std::string("cannot open the input: ") + std::strerror(errno));
    // A folder, a FIFO or a socket is no input: reading one would wait or fail forever.
    if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode))
        throw ZqmapError::AboutFile(path, std::string(S_ISDIR(st.st_mode) ? "a folder" : "not a regular file") +
                                              ", not an input device or a recording of one");
    m_recording = S_ISREG(st.st_mode);
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (m_recording ? 0 : O_NONBLOCK));
    if (m_fd < 0) throw ZqmapError::AboutFile(path, std::string("cannot open the input: ") + std::strerror(errno));
    if (!m_recording) {
        const int axes[2][2] = {{ABS_X, ABS_MT_POSITION_X}, {ABS_Y, ABS_MT_POSITION_Y}};
        for (int a = 0; a < 2; ++a)
            for (int code : axes[a]) {
                struct input_absinfo info {};
                if (::ioctl(m_fd, EVIOCGABS(code), &info) == 0 && info.maximum > info.minimum) {
                    m_range[a][0] = info.minimum;
                    m_range[a][1] = info.maximum;
                    break;
                }
            }
    }
}

EvdevInput::~EvdevInput() {
    if (m_fd >= 0) ::close(m_fd);
}

int EvdevInput::Scale(int value, int axis) const {
    const int size = axis == 0 ? m_width : m_height;
    if (m_recording || m_range[axis][1] <= m_range[axis][0]) return value;
    // Computed in long long so that the product cannot overflow an int. A range of 0 to 4095 on
    // 800 pixels maps 4095 to 799 and 2048 to 399.
    const long long span = static_cast<long long>(m_range[axis][1]) - m_range[axis][0];
    return static_cast<int>((static_cast<long long>(value) - m_range[axis][0]) * (size - 1) / span);
}

void EvdevInput::ReadAvailable() {
    if (m_ended) return;
    char buffer[64 * sizeof(struct input_event)];
    // A device that never runs dry (/dev/zero, a stuck driver) gives back
    // control after kMaxReads reads, so the loop still draws and sees signals.
    for (int reads = 0; reads < kMaxReads; ++reads) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            m_partial.append(buffer, static_cast<size_t>(n));
            size_t used = 0;
            while (m_partial.size() - used >= sizeof(struct input_event)) {
                struct input_event ev;
                std::memcpy(&ev, m_partial.data() + used, sizeof ev);
                used += sizeof ev;
                Record(ev.type, ev.code, ev.value);
            }
            m_partial.erase(0, used);
            // A recording is played one report at a time: stop once a whole one is queued.
            if (m_recording && !m_events.empty()) return;
            continue;
        }
        if (n == 0 && m_recording) m_ended = true;
        // A device has nothing more now (EAGAIN), or went away: either way, done for now.
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

namespace {

int Clamp(long long v, long long lo, long long hi) { return static_cast<int>(v < lo ? lo : (v > hi ? hi : v)); }

}  // namespace

void EvdevInput::Record(int type, int code, int value) {
    if (type == EV_ABS) {
        if (code == ABS_X || code == ABS_MT_POSITION_X) m_x = Scale(value, 0);
        if (code == ABS_Y || code == ABS_MT_POSITION_Y) m_y = Scale(value, 1);
        m_moved = true;
    } else if (type == EV_REL) {
        // Summed in 64 bits and held on the picture (the wheel within the int range).
        if (code == REL_X) m_x = Clamp(static_cast<long long>(m_x) + value, 0, m_width - 1);
        if (code == REL_Y) m_y = Clamp(static_cast<long long>(m_y) + value, 0, m_height - 1);
        if (code == REL_WHEEL) m_wheel = Clamp(static_cast<long long>(m_wheel) + value, INT_MIN, INT_MAX);
        m_x = Clamp(m_x, 0, m_width - 1);
        m_y = Clamp(m_y, 0, m_height - 1);
        if (code == REL_X || code == REL_Y) m_moved = true;
    } else if (type == EV_KEY && (code == BTN_TOUCH || code == BTN_LEFT)) {
        if ((value != 0) != m_down) {
            m_down = value != 0;
            m_pressChange = m_down ? 1 : -1;
        }
    } else if (type == EV_SYN && code == SYN_REPORT) {
        Report();
    }
}

void EvdevInput::Report() {
    InputEvent e;
    e.x = m_x;
    e.y = m_y;
    // A touch lands where this report puts the finger; it lifts after its last move.
    if (m_pressChange > 0) {
        e.kind = InputEvent::Press;
        m_events.push_back(e);
    } else if (m_moved) {
        // Sent only without a press, since a press already carries the new position.
        e.kind = InputEvent::Motion;
        m_events.push_back(e);
    }
    if (m_pressChange < 0) {
        e.kind = InputEvent::Release;
        m_events.push_back(e);
    }
    if (m_wheel != 0) {
        e.kind = InputEvent::Wheel;
        e.wheel = m_wheel;
        m_events.push_back(e);
    }
    if (m_recording) {
        e = InputEvent();
        e.kind = InputEvent::Sync;
        m_events.push_back(e);
    }
    // Only what belongs to one report is cleared; position and button state carry over, because
    // the kernel sends just what changed.
    m_pressChange = 0;
    m_moved = false;
    m_wheel = 0;
}

bool EvdevInput::Poll(InputEvent& event) {
    if (m_events.empty()) ReadAvailable();
    if (m_events.empty()) return false;
    event = m_events.front();
    m_events.pop_front();
    return true;
}

}  // namespace zqmap
