#include "LabelPlacer.h"

#include <cfloat>
#include <cmath>

namespace zqmap {

LabelPlacer::LabelPlacer() { SetScreen(); }

void LabelPlacer::Reset(double scaleX, double scaleY, double rotation) {
    m_cells.clear();
    m_texts.clear();
    m_count = 0;
    m_screen = false;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    m_rotation = rotation;
    m_area = ZQ_Common::CZQRectDouble(-DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX);
    // The view's matrix: Scale(1/sx, −1/sy) · Rotation(θ), row vectors.
    const double a = 1.0 / scaleX, b = -1.0 / scaleY;
    const double c = std::cos(rotation), s = std::sin(rotation);
    m_a00 = a * c;
    m_a01 = a * s;
    m_a10 = b * -s;
    m_a11 = b * c;
}

void LabelPlacer::SetScreen() {
    m_cells.clear();
    m_texts.clear();
    m_count = 0;
    m_screen = true;
    m_area = ZQ_Common::CZQRectDouble(-DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX);
    m_a00 = 1;
    m_a01 = 0;
    m_a10 = 0;
    m_a11 = 1;
}

bool LabelPlacer::Matches(double scaleX, double scaleY, double rotation) const {
    return !m_screen && m_scaleX == scaleX && m_scaleY == scaleY && m_rotation == rotation;
}

void LabelPlacer::ToWorld(const ZQ_Common::CZQPointDouble& gp, double& x, double& y) const {
    x = gp.x * m_a00 + gp.y * m_a10;
    y = gp.x * m_a01 + gp.y * m_a11;
}

int64_t LabelPlacer::Cell(double v) { return ZQ_Common::ZQTrunc(std::floor(v / kCell)); }

bool LabelPlacer::Sane(const Box& b) {
    // World pixels of any view in the int32 range stay far below this.
    const double limit = 1.0e11;
    if (!(b.x0 <= b.x1 && b.y0 <= b.y1)) return false;
    if (!(std::fabs(b.x0) < limit && std::fabs(b.x1) < limit && std::fabs(b.y0) < limit && std::fabs(b.y1) < limit))
        return false;
    return Cell(b.x1) - Cell(b.x0) <= kMaxCells && Cell(b.y1) - Cell(b.y0) <= kMaxCells;
}

bool LabelPlacer::Free(const std::vector<Box>& boxes) const {
    for (const Box& b : boxes) {
        if (!Sane(b)) return false;  // NaN, inverted or huge: never placed
        for (int64_t cx = Cell(b.x0); cx <= Cell(b.x1); ++cx) {
            for (int64_t cy = Cell(b.y0); cy <= Cell(b.y1); ++cy) {
                auto it = m_cells.find(Key(cx, cy));
                if (it == m_cells.end()) continue;
                for (const Box& o : it->second)
                    if (b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1) return false;
            }
        }
    }
    return true;
}

void LabelPlacer::Occupy(const Box& b) {
    if (!Sane(b)) return;
    for (int64_t cx = Cell(b.x0); cx <= Cell(b.x1); ++cx)
        for (int64_t cy = Cell(b.y0); cy <= Cell(b.y1); ++cy) m_cells[Key(cx, cy)].push_back(b);
    ++m_count;
}

bool LabelPlacer::TryPlace(const std::vector<Box>& boxes) {
    if (boxes.empty() || !Free(boxes)) return false;
    for (const Box& b : boxes) Occupy(b);
    return true;
}

bool LabelPlacer::NearSameText(const std::wstring& text, double x, double y, double distance) const {
    auto it = m_texts.find(text);
    if (it == m_texts.end()) return false;
    for (const auto& p : it->second) {
        const double dx = p.first - x, dy = p.second - y;
        if (dx * dx + dy * dy < distance * distance) return true;
    }
    return false;
}

void LabelPlacer::NoteText(const std::wstring& text, double x, double y) { m_texts[text].emplace_back(x, y); }

}  // namespace zqmap
