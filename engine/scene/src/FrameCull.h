// The integer test every tile and feature passes before any double work.
#pragma once

#include "ZQ_Common/Tiles/WorldBox.h"

namespace zqmap {

/// What a box must meet to draw anything in a frame: the visible rectangle
/// and, after a top-down scroll, one of the strips the scroll uncovers,
/// grown by how far an element's drawing reaches beyond its features. The
/// rest of the picture is the previous frame's, copied over whatever is drawn
/// there, so a feature that meets no strip is skipped before it is styled,
/// transformed or drawn. Made by ViewWindow::Cull once per element and frame.
class FrameCull {
public:
    /// Culls nothing.
    FrameCull() = default;
    explicit FrameCull(const WorldBox& view) : m_view(view) {}
    /// Limits the frame to the strips added (at most two: a scroll uncovers
    /// one along a side and one along the top or bottom).
    void AddStrip(const WorldBox& strip);

    bool Meets(const WorldBox& b) const {
        if (!m_view.Meets(b)) return false;
        return m_strips == 0 || m_strip[0].Meets(b) || (m_strips > 1 && m_strip[1].Meets(b));
    }

private:
    WorldBox m_view;
    int m_strips = 0;
    WorldBox m_strip[2];
};

}  // namespace zqmap
