// The zoom the ground under each part of a perspective view is seen at.
#pragma once

#include "ZQMap.h"

namespace zqmap {

/// Each row of a perspective picture magnifies the flat picture by its own
/// factor m, falling steadily with distance: 1 / m is linear in the flat
/// row, α·(H − y) + β (the scene's detail by distance works from the same
/// relation). The frame's zoom is that of the ground at the view's anchor
/// (FrameZoom: where a camera shows its focus), so the ground of flat row y
/// is seen at the zoom frame zoom + log2 (m(y) / m(anchor)); rows that
/// magnify more than the anchor (the near part) keep the frame's zoom. α and β come from the view's exact inverse
/// projection at the picture's lower row and at its top cut row; a geographic point's flat row from the view's flat
/// transform.
class GroundZoom {
public:
    /// The perspective renderer's top cut row: above it the sky is drawn.
    static constexpr int kTopCutRow = 80;

    /// Measures a perspective view whose matrices are current, seen at
    /// Web Mercator zoom `zoom`. False (and the frame's zoom everywhere)
    /// when the projection gives no finite answer.
    bool Measure(ZQ_Common::CZQMapView* view, double zoom);
    /// The zoom the ground of flat row y is seen at: never above the
    /// frame's, lower with distance (smaller y).
    double AtFlatRow(double y) const;
    /// The flat row of a geographic point.
    double FlatRow(const ZQ_Common::CZQPointDouble& geo) const;
    /// The zoom a geographic point is seen at.
    double At(const ZQ_Common::CZQPointDouble& geo) const { return AtFlatRow(FlatRow(geo)); }

private:
    bool m_ok = false;
    double m_zoom = 0;
    double m_height = 0;
    double m_alpha = 0, m_beta = 1;
    // 1 / m at the anchor's flat row.
    double m_anchorInv = 1;
    // Flat y = m_fy[0]·lon + m_fy[1]·lat + m_fy[2].
    double m_fy[3] = {0, 0, 0};
};

}  // namespace zqmap
