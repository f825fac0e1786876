// The base of the display elements that draw one style layer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "LabelPlacer.h"
#include "MapLayerElement.h"
#include "ZQ_Common/Style/StyleLayer.h"

namespace zqmap {

/// A display element for one layer of a style document, bound to the
/// scene's tiles of the layer's source layer. At Bind it keeps, per tile,
/// the features that pass the layer's filter (a filter that reads the zoom
/// is tested again each frame on the features of the right geometry), so a
/// frame costs only the features the layer draws. Paint and layout
/// properties are evaluated once per frame, and per feature only when they
/// read the feature.
class StyleLayerElement : public MapLayerElement {
public:
    /// Binds the element to the scene and to a layer of its style document
    /// (which outlives the scene).
    virtual void Bind(MapScene& scene, const zqstyle::StyleLayer& layer);
    const zqstyle::StyleLayer* Layer() const { return m_style; }
    /// Label and symbol layers place their labels here, once per scale and
    /// rotation (the scene calls them in priority order); others place none.
    virtual void PlaceLabels(LabelPlacer& placer, double zoom);
    /// How many features the layer draws at this style zoom (0 outside its
    /// zoom range), for the `style` command.
    size_t Matching(double styleZoom) const;

protected:
    /// True when the geometry type is one this layer type draws.
    virtual bool Draws(const TileFeature& f) const;
    /// True when the feature passes the filter in this context; features
    /// kept at Bind already passed a filter that does not read the zoom.
    bool Passes(const TileFeature& f, const zqstyle::StyleContext& c) const;
    /// True when the element draws in this frame at all.
    bool DrawnAt(const zqstyle::StyleContext& c) const { return Visible() && m_style && m_style->VisibleAt(c.zoom); }
    /// True when the element draws somewhere in this frame: in perspective
    /// the layer's zoom range must meet the frame's local zooms, from the
    /// farthest row's up to the frame's own (DistanceDetail).
    bool DrawnInFrame(const zqstyle::StyleContext& c) const;
    /// The context a feature of this box is drawn in: in perspective its
    /// local zoom, and false when the layer does not draw at that zoom or
    /// the box lies outside the ground the frame shows; else the frame's.
    bool FeatureContext(const ZQ_Common::CZQRectDouble& box, const zqstyle::StyleContext& frame,
                        zqstyle::StyleContext& out) const;

    /// Where a pattern `width` × `height` pixels is laid this frame, for
    /// CZQMapRender::PatternPolygon: the image repeats from the corner of
    /// each tile of the frame's whole style zoom as if from the pyramid's
    /// origin (the corner's Web Mercator pixel reduced to one repeat), in
    /// pixels of the frame, along the map's east, so it turns with the map
    /// and stays put under scrolling. Worked out from the tile under the
    /// centre; upright at a whole zoom, the origin lies on a whole pixel.
    /// Between whole zooms the pattern grows with its tiles, as the style
    /// format lays patterns out in tile units: `grow` (2 to the zoom's
    /// fraction) multiplies the image's pixel size.
    void PatternPlacement(int width, int height, double& x, double& y, double& angle, double& grow) const;
    /// The geographic shift of a `-translate` property (pixels of the flat
    /// picture, x right and y down) with its `-translate-anchor`: `map`
    /// turns the shift with the map, `viewport` (true) keeps it on the screen's
    /// axes. False, and no shift, when the layer sets none or its value is
    /// not two numbers of sane size; `reach` is the shift's pixels.
    bool Translation(zqstyle::StyleProperty::Id translate, bool viewport, const zqstyle::StyleContext& c, double& dx,
                     double& dy, int& reach) const;

    /// The features of one tile a layer may draw, kept as 32-bit indices
    /// into the tile layer's features (a style of many layers over many
    /// features holds a list per layer and tile), read as feature pointers.
    class FeatureList {
    public:
        class Iterator {
        public:
            Iterator(const TileFeature* first, const uint32_t* at) : m_first(first), m_at(at) {}
            const TileFeature* operator*() const { return m_first + *m_at; }
            Iterator& operator++() {
                ++m_at;
                return *this;
            }
            bool operator!=(const Iterator& o) const { return m_at != o.m_at; }

        private:
            const TileFeature* m_first;
            const uint32_t* m_at;
        };
        Iterator begin() const { return Iterator(base, indices.data()); }
        Iterator end() const { return Iterator(base, indices.data() + indices.size()); }
        size_t size() const { return indices.size(); }
        bool empty() const { return indices.empty(); }
        const TileFeature* operator[](size_t k) const { return base + indices[k]; }

        const TileFeature* base = nullptr;
        std::vector<uint32_t> indices;
    };

    const zqstyle::StyleLayer* m_style = nullptr;
    /// [ref] → the features of that tile the layer may draw.
    std::vector<FeatureList> m_features;
    bool m_zoomFilter = false;

private:
    /// Per tile of the last binding (by id): its feature count and which
    /// of the last binding's lists holds the features kept, for the next
    /// binding to reuse.
    struct Kept {
        size_t count = 0;
        size_t ref = 0;
    };
    std::map<std::tuple<int, int, int>, Kept> m_kept;
    const zqstyle::StyleLayer* m_keptFor = nullptr;
};

}  // namespace zqmap
