// Greedy placement of labels and symbols so that none overlaps another.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZQMap.h"

namespace zqmap {

/// Keeps the boxes of the labels placed so far and accepts a new label only
/// where it overlaps none of them. Callers offer labels in a fixed priority
/// order, so the result is the same whoever asks.
///
/// Boxes live in "world pixels": the view's flat transform (scale, y flip,
/// rotation) applied to geographic coordinates, without the view's offset.
/// World pixels differ from screen pixels only by a translation, so boxes
/// are screen-aligned, and a placement made once for a scale and rotation
/// holds for every centre and every scroll: a scrolled frame shows exactly
/// the labels of a full redraw. For the perspective view, where depth
/// squeezes labels together, a second placer works directly in screen
/// pixels (SetScreen) and is reset every frame.
///
/// A placement covers an area (SetArea): the callers offer only the labels
/// that may stand in it, so placing costs what the view shows and not what
/// the loaded tiles hold. A label is kept out only by labels that overlap
/// it (or, for a caller that asks, repeat its name nearby), so an area reaching well beyond the screen
/// gives the screen the labels a placement of everything would.
class LabelPlacer {
public:
    /// An axis-parallel box in world (or screen) pixels: left, top, right, bottom.
    struct Box {
        double x0, y0, x1, y1;
    };

    LabelPlacer();
    /// Forgets every box and sets the world transform (radians; 0 when
    /// north-up); the area becomes the whole world.
    void Reset(double scaleX, double scaleY, double rotation);
    /// The geographic area whose labels this placement places.
    void SetArea(const ZQ_Common::CZQRectDouble& area) { m_area = area; }
    const ZQ_Common::CZQRectDouble& Area() const { return m_area; }
    /// True when the point lies in the area.
    bool InArea(const ZQ_Common::CZQPointDouble& p) const {
        return p.x >= m_area.minX && p.x <= m_area.maxX && p.y >= m_area.minY && p.y <= m_area.maxY;
    }
    /// True when the box meets the area.
    bool MeetsArea(const ZQ_Common::CZQRectDouble& b) const {
        return b.maxX >= m_area.minX && b.minX <= m_area.maxX && b.maxY >= m_area.minY && b.minY <= m_area.maxY;
    }
    /// Forgets every box; points are then taken as screen pixels already.
    void SetScreen();
    /// True when the placer was last Reset with exactly these values.
    bool Matches(double scaleX, double scaleY, double rotation) const;

    /// World pixels of a geographic point.
    void ToWorld(const ZQ_Common::CZQPointDouble& gp, double& x, double& y) const;
    /// True when no box of `boxes` overlaps a placed one.
    bool Free(const std::vector<Box>& boxes) const;
    /// Places the boxes when they are free; false (and nothing placed) otherwise.
    bool TryPlace(const std::vector<Box>& boxes);
    /// Places a box whatever it overlaps.
    void Occupy(const Box& box);
    /// True when a label of this text was placed within `distance` world
    /// pixels of (x, y): a road split across tiles, or a long road, is then
    /// named once per stretch instead of at every piece.
    bool NearSameText(const std::wstring& text, double x, double y, double distance) const;
    /// Remembers where a text was placed, for NearSameText.
    void NoteText(const std::wstring& text, double x, double y);
    size_t Count() const { return m_count; }

private:
    static constexpr int kCell = 64;
    /// A box wider or taller than this many cells is no label: refused.
    static constexpr int kMaxCells = 64;
    static bool Sane(const Box& b);
    /// Both cell numbers in one key (unsigned: cells of negative world pixels shift too).
    static uint64_t Key(int64_t cx, int64_t cy) {
        return (static_cast<uint64_t>(cx) << 32) ^ (static_cast<uint64_t>(cy) & 0xFFFFFFFFu);
    }
    static int64_t Cell(double v);

    double m_a00 = 1, m_a10 = 0, m_a01 = 0, m_a11 = 1;
    double m_scaleX = 0, m_scaleY = 0, m_rotation = 0;
    ZQ_Common::CZQRectDouble m_area;
    bool m_screen = false;
    size_t m_count = 0;
    std::unordered_map<uint64_t, std::vector<Box>> m_cells;
    std::unordered_map<std::wstring, std::vector<std::pair<double, double>>> m_texts;
};

}  // namespace zqmap
