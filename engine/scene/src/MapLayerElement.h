// The base of zqmap's display elements: one kind of feature of one layer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MapSceneParts.h"  // what every element reads of its scene
#include "ViewWindow.h"
#include "ZQMap.h"
#include "ZQ_Common/Tiles/DecodedTile.h"

namespace zqmap {

class MapScene;

/// A display element bound, after the factory created it, to a scene and to
/// one layer of the scene's tiles. It keeps, per tile holding the layer, the
/// layer and the bounding box of its features, so that Render skips whole
/// tiles outside the view before it looks at single features.
class MapLayerElement : public ZQ_Common::CZQDisplayElementBase {
public:
    /// Binds the element to `layer` of the frame tiles of style source
    /// `source` (any, for a fixed tile set or a stand-in store); called
    /// before the element is added to a map, and again when the tiles change.
    virtual void Attach(MapScene& scene, const std::string& layer, const std::string& source = "");

    const std::string& LayerName() const { return m_layer; }

protected:
    /// One tile holding the element's layer.
    struct LayerRef {
        const DecodedTile* tile;
        const TileLayer* layer;
        /// Union of the features' boxes: the tile plus the buffer they reach into.
        ZQ_Common::CZQRectDouble bounds;
        /// The union of the features' integer boxes.
        WorldBox box;
    };

    /// Calls draw(points, count) for every run of consecutive segments of
    /// `path` whose bounding box meets the visible rectangle, so that a long
    /// line crossing the view costs only its visible stretch. Only for solid
    /// lines: a dash or symbol pattern must start at the path's first point.
    template <class Draw>
    static void VisibleRuns(const TileFeature::Path& path, const ZQ_Common::CZQRectDouble& bounds,
                            const ViewWindow& window, Draw draw) {
        if (path.size() < 2) return;
        const ZQ_Common::CZQRectDouble& view = window.GeoRect();
        if (bounds.minX >= view.minX && bounds.maxX <= view.maxX && bounds.minY >= view.minY &&
            bounds.maxY <= view.maxY) {
            draw(path.data(), path.size());
            return;
        }
        NearRuns(path, view, draw);
    }

    /// VisibleRuns with the tests in integers (OrderKey): a run may start
    /// or end a segment further out, past a view edge it touches within a
    /// millionth, which the renderer's own clipping drops. A processor
    /// without a floating-point unit pays no library call per segment; the
    /// perspective lines use it, whose features reach across the footprint.
    template <class Draw>
    static void VisibleRunsByKeys(const TileFeature::Path& path, const ZQ_Common::CZQRectDouble& bounds,
                                  const ViewWindow& window, Draw draw) {
        if (path.size() < 2) return;
        const ZQ_Common::CZQRectDouble& view = window.GeoRect();
        if (OrderKey(bounds.minX) > OrderKey(view.minX) && OrderKey(bounds.maxX) < OrderKey(view.maxX) &&
            OrderKey(bounds.minY) > OrderKey(view.minY) && OrderKey(bounds.maxY) < OrderKey(view.maxY)) {
            draw(path.data(), path.size());
            return;
        }
        NearRuns(path, &view, 1, draw);
    }

    /// Calls draw(points, count) for every run of consecutive segments of
    /// `path` whose bounding box meets `view`.
    template <class Draw>
    static void NearRuns(const TileFeature::Path& path, const ZQ_Common::CZQRectDouble& view, Draw draw) {
        if (path.size() < 2) return;
        size_t start = path.size();
        for (size_t i = 1; i < path.size(); ++i) {
            const ZQ_Common::CZQPointDouble& a = path[i - 1];
            const ZQ_Common::CZQPointDouble& b = path[i];
            const bool visible = std::max(a.x, b.x) >= view.minX && std::min(a.x, b.x) <= view.maxX &&
                                 std::max(a.y, b.y) >= view.minY && std::min(a.y, b.y) <= view.maxY;
            if (visible && start == path.size()) start = i - 1;
            if (!visible && start != path.size()) {
                draw(&path[start], i - start);
                start = path.size();
            }
        }
        if (start != path.size()) draw(&path[start], path.size() - start);
    }

    /// Calls draw(points, count) for every run of consecutive segments of
    /// `path` whose bounding box meets one of the `n` rectangles (at most
    /// two: the strips a scroll uncovered), or comes within a few millionths
    /// of one (a run drawn a little longer only draws more outside the
    /// strips, which the renderer's clip drops). The coordinates are compared
    /// as 32-bit integers (OrderKey): a processor without a floating-point
    /// unit does that without a library call, and a scrolled frame tests
    /// every segment of the features that reach into a strip.
    template <class Draw>
    static void NearRuns(const TileFeature::Path& path, const ZQ_Common::CZQRectDouble* rects, int n, Draw draw) {
        if (path.size() < 2 || n <= 0) return;
        int32_t box[2][4];
        if (n > 2) n = 2;
        for (int k = 0; k < n; ++k) {
            box[k][0] = OrderKey(rects[k].minX);
            box[k][1] = OrderKey(rects[k].minY);
            box[k][2] = OrderKey(rects[k].maxX);
            box[k][3] = OrderKey(rects[k].maxY);
        }
        size_t start = path.size();
        int32_t ax = OrderKey(path[0].x), ay = OrderKey(path[0].y);
        for (size_t i = 1; i < path.size(); ++i) {
            const int32_t bx = OrderKey(path[i].x), by = OrderKey(path[i].y);
            const int32_t x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
            bool visible = false;
            for (int k = 0; k < n && !visible; ++k)
                visible = x1 >= box[k][0] && x0 <= box[k][2] && y1 >= box[k][1] && y0 <= box[k][3];
            if (visible && start == path.size()) start = i - 1;
            if (!visible && start != path.size()) {
                draw(&path[start], i - start);
                start = path.size();
            }
            ax = bx;
            ay = by;
        }
        if (start != path.size()) draw(&path[start], path.size() - start);
    }

    /// An integer that never orders two doubles the wrong way round, for
    /// finite values and infinities (−0 and +0 alike): the upper word of the
    /// bits (sign, exponent and 20 bits of the fraction, a relative step of
    /// about a millionth), whose order is the double's for a non-negative
    /// value and the reverse for a negative one. Values that close may get
    /// equal keys, so a test on keys lets through what it must and a little
    /// more.
    static int32_t OrderKey(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const int32_t high = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
        return high >= 0 ? high : -(high & INT32_MAX);
    }

    /// True for a point feature that lies in its own tile rather than in the
    /// buffer of a neighbour: each point is then taken from one tile only.
    static bool InOwnTile(const LayerRef& ref, const TileFeature& f);

    MapScene* m_scene = nullptr;
    std::string m_layer;
    std::vector<LayerRef> m_refs;
};

}  // namespace zqmap
