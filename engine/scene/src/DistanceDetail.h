// Detail that falls off with distance in perspective frames.
#pragma once

#include <cstdint>
#include <vector>

#include "ZQMap.h"

namespace zqmap {

/// What the ground under each part of a perspective frame can show.
///
/// Local zoom. Each row of a perspective picture magnifies the flat picture
/// by its own factor: along a row the projection is x ↦ D·e·x / (D + c·e·t),
/// t the row's distance above the flat screen's lower edge (D the eye
/// distance, e the magnification, c the cosine of the tilt), so one flat
/// pixel spans m(y) = 1 / (α·(H − y) + β) picture pixels, falling steadily
/// with distance. The frame's zoom is that of the ground at the view's
/// anchor (FrameZoom: where a camera shows its focus), so the ground of
/// flat row y is seen at the zoom frame zoom + log2 (m(y) / m(anchor));
/// where the picture magnifies more than at the anchor (the near part) the
/// frame's own zoom is kept, so near features look as they do without these
/// rules. A feature gets the local zoom of its nearest point
/// (the highest over its box): minzoom and maxzoom, zoom filters and zoom
/// functions are evaluated there, so minor roads, buildings and small labels
/// drop out with distance and widths shrink with it. α and β come from the
/// view's exact inverse projection at two rows, once per frame.
///
/// Footprint. Nothing along lines is drawn above the perspective renderer's
/// top cut row (the horizon element paints the sky there): a feature whose
/// box lies wholly outside the ground seen between that row and the
/// picture's lower edge (the view's geographic footprint, grown by a margin
/// for wide lines) is not drawn at all.
///
/// Simplification. Vertices that would land within a picture pixel of the
/// previous one kept are not handed to the renderer: per feature, one
/// picture pixel at its nearest point, in flat pixels (1 / m), turned into
/// geographic units. And of a run of vertices beyond the top cut row (with
/// a margin for the line's width) only the first and the last are kept:
/// the chord between them lies beyond that row too (the far side of a
/// straight line on the ground is a half-plane), where the sky covers it.
///
/// The per-vertex tests of the simplification run in integers: the
/// vertices converted from the bits of their doubles (ZQTruncScaled) to
/// fixed-point degrees fine enough for 1/256 of a flat pixel, the flat row
/// a 64-bit linear form of them, set up once per frame. A processor without
/// a floating-point unit pays no library call per vertex. Vertices beyond
/// the form's reach (millions of pixels away) are always kept.
///
/// Top-down frames: the frame's zoom everywhere, no footprint, no
/// simplification.
class DistanceDetail {
public:
    /// The top cut row of the perspective renderer.
    static constexpr int kTopCutRow = 80;
    /// Pixels the footprint is grown by (half the widest line, roughly).
    static constexpr int kMargin = 24;

    /// Call once per frame, after the view's UpdateMatrix. `zoom` is the
    /// frame's Web Mercator zoom.
    void Update(ZQ_Common::CZQMapView* view, bool perspective, double zoom);
    /// True in a perspective frame whose projection could be measured.
    bool Active() const { return m_active; }
    double FrameZoom() const { return m_zoom; }

    /// The local zoom at flat-screen row y (frame zoom when inactive);
    /// never above the frame zoom, falling with distance (smaller y), in
    /// sixteenths of a level.
    double ZoomAtFlatRow(double y) const;
    /// The local zoom of a geographic box: that of its nearest point.
    double ZoomOf(const ZQ_Common::CZQRectDouble& box) const;
    /// The lowest local zoom in the picture: at the top cut row.
    double FarthestZoom() const { return m_farthestZoom; }
    /// Picture pixels per flat pixel at flat row y (1 when inactive).
    double Magnification(double y) const;

    /// False when the box lies wholly outside the grown footprint.
    bool InFootprint(const ZQ_Common::CZQRectDouble& box) const;

    /// The part with the vertices that land within a picture pixel of the
    /// previous one kept left out (the first and last always kept), for a
    /// feature of this box. Returns `path` itself when nothing is left out,
    /// else `scratch` filled.
    const std::vector<ZQ_Common::CZQPointDouble>& Simplify(const std::vector<ZQ_Common::CZQPointDouble>& path,
                                                           const ZQ_Common::CZQRectDouble& box,
                                                           std::vector<ZQ_Common::CZQPointDouble>& scratch) const;

private:
    /// The flat row of the box's nearest point (largest flat y), and of its
    /// farthest (smallest).
    double NearestFlatRow(const ZQ_Common::CZQRectDouble& box) const;
    double FarthestFlatRow(const ZQ_Common::CZQRectDouble& box) const;
    /// The flat row of a point relative to the centre's, in 2^-m_rowShift
    /// pixels (the integer form); false when the point lies beyond its reach.
    bool RowKey(const ZQ_Common::CZQPointDouble& p, int64_t& key) const;
    /// The keys of a box's nearest and farthest corners (false when either
    /// lies beyond the reach); the last box's are kept.
    bool BoxKeys(const ZQ_Common::CZQRectDouble& box, int64_t& nearKey, int64_t& farKey) const;
    void UpdateFixed(const ZQ_Common::CZQPointDouble& centre);

    bool m_active = false;
    double m_zoom = 0;
    double m_farthestZoom = 0;
    double m_height = 0;
    // 1 / m(y) = α·(H − y) + β; and 1 / m at the anchor's flat row.
    double m_alpha = 0, m_beta = 1;
    double m_anchorInv = 1;
    // Flat y = m_fy[0]·lon + m_fy[1]·lat + m_fy[2] (the view's flat transform).
    double m_fy[3] = {0, 0, 0};
    // Geographic units per flat pixel along lon and lat (largest over rotation).
    double m_unitX = 0, m_unitY = 0;
    // Footprint corners (far left, near left, near right, far right), counter
    // or clockwise, and the margin in geographic units.
    ZQ_Common::CZQPointDouble m_quad[4];
    bool m_haveQuad = false;
    double m_marginX = 0, m_marginY = 0;
    // Per side of the footprint, once per frame: its outward normal and how
    // far beyond the side a box may reach (the margin along the normal,
    // times the normal's length); and the footprint's bounding box, grown.
    double m_nx[4] = {0, 0, 0, 0}, m_ny[4] = {0, 0, 0, 0}, m_reach[4] = {0, 0, 0, 0};
    ZQ_Common::CZQRectDouble m_quadBox;
    /// Flat rows above this one (smaller y) lie beyond the top cut row and
    /// its margin.
    double m_beyondFlatY = -1e300;
    /// The integer form (RowKey): degrees in units of 2^-m_shift, the
    /// centre in those units, the row's coefficients per unit in
    /// 2^-m_rowShift pixels, and the rows of the cut (with its margin) and
    /// of the magnification 1 as keys.
    bool m_fixed = false;
    int m_shift = 0, m_rowShift = 0;
    int64_t m_ox = 0, m_oy = 0, m_c0 = 0, m_c1 = 0;
    int64_t m_beyondKey = 0, m_unityKey = 0;
    /// ZoomOf in integers: the keys of the rows where the local zoom falls
    /// below the frame's (m_zoomKeys[0]) and then by each further sixteenth
    /// of a level (m_zoomKeys[k]: the farthest row at k sixteenths down),
    /// falling; rows beyond the last take the double formula.
    std::vector<int64_t> m_zoomKeys;
    /// InFootprint in integers, in the units of RowKey relative to the
    /// centre: the footprint's grown box, corners, normals and reaches.
    bool m_fixedQuad = false;
    /// BoxKeys' last box (its bits) and keys; forgotten at every Update.
    mutable bool m_lastBoxSet = false, m_lastReached = false;
    mutable uint64_t m_lastBox[4] = {0, 0, 0, 0};
    mutable int64_t m_lastNear = 0, m_lastFar = 0;
    int64_t m_quadSign = 1;
    int64_t m_qBox[4] = {0, 0, 0, 0};
    int64_t m_qx[4] = {0, 0, 0, 0}, m_qy[4] = {0, 0, 0, 0};
    int64_t m_qnx[4] = {0, 0, 0, 0}, m_qny[4] = {0, 0, 0, 0}, m_qReach[4] = {0, 0, 0, 0};
    /// The box's corners in those units, or false beyond RowKey's reach.
    bool BoxUnits(const ZQ_Common::CZQRectDouble& box, int64_t out[4]) const;
};

}  // namespace zqmap
