// A map built from a tile set and a style: one display element per style layer.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ZQMap.h"
#include "ZQ_Common/Scene/ZQSceneExport.h"
#include "ZQ_Common/Style/SpriteSheet.h"
#include "ZQ_Common/Style/StyleContext.h"
#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Style/StyleScratch.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/TileStore.h"

namespace zqmap {

// The scene's own parts, which its elements share (the scene's sources).
class DistanceDetail;
class LabelFit;
class LabelPlacer;
class MapLayerElement;
class StyleLayerElement;
class StyleSources;
class TileStyleFeature;
class ViewWindow;

/// A styled map on a CZQMapObject, and everything its display elements
/// share: the tiles, the style document, its sprite, the label language,
/// the per-frame view window, the label placement and one feature
/// adapter. Install creates one element per style layer by the layer's
/// type ("background", "fill", "line", "symbol", "circle") through a
/// CZQMapElementFactory, after a first element ("#frame") that sets up each
/// frame, adds them to a map and puts them in the document's order with
/// Above.
///
/// Zoom: a style's zoom levels are those of 512-pixel tiles, so the style
/// zoom of a frame is the engine's zoom (256-pixel tiles, as WebMercator's)
/// minus 1 (StyleZoom).
///
/// Switching styles between frames: Remove the scene from the map, make a
/// scene with the other style and Install it; the next frame is a full
/// redraw (Draw(0, 0, …)). The scene owns the elements; the tiles and the
/// style must outlive it, and it must outlive every map it is installed in,
/// or be removed from it first.
class ZQ_SCENE_API MapScene {
public:
    /// `lang`: the label language, "en", "de", … (the name_xx tags), or
    /// "local" for the name in the local script (see TileStyleFeature).
    MapScene(const TileSet& tiles, const zqstyle::StyleDocument& style, const std::string& lang = "en");
    /// A scene that reads its tiles by view from `store`: at the start of
    /// every frame it asks the store for the view's tiles, and when they
    /// changed it binds the elements to them again and re-places the labels.
    MapScene(TileStore& store, const zqstyle::StyleDocument& style, const std::string& lang = "en");
    /// A scene whose layers read the tiles of their own sources, each by
    /// view from its store (a stand-in store serves every layer). The
    /// sprite is found through the sources' Resolve (`local://` names).
    MapScene(StyleSources& sources, const zqstyle::StyleDocument& style, const std::string& lang = "en");
    ~MapScene();
    MapScene(const MapScene&) = delete;
    MapScene& operator=(const MapScene&) = delete;

    /// Creates the elements (Install does it when needed): one per style
    /// layer, bound to the tiles.
    void Build();
    /// Adds the elements to `map`, which holds no other elements, in drawing order.
    void Install(ZQ_Common::CZQMapObject& map);
    /// Takes the elements out of `map` again.
    void Remove(ZQ_Common::CZQMapObject& map);

    /// The factory the scene creates its elements with.
    ZQ_Common::CZQMapElementFactory& Factory() { return m_factory; }
    /// The elements in drawing order (the frame element first).
    const std::vector<MapLayerElement*>& Elements() const { return m_order; }
    /// The element of each style layer, in document order.
    const std::vector<StyleLayerElement*>& LayerElements() const { return m_layers; }
    /// Each style layer that has an element, in document order, with the
    /// number of features it draws at a style zoom (0 outside its zoom range).
    std::vector<std::pair<const zqstyle::StyleLayer*, size_t>> LayerFeatures(double styleZoom) const;

    /// The tiles the elements draw: all of a fixed tile set, or the store's
    /// tiles of the current frame.
    const std::vector<const DecodedTile*>& FrameTiles() const { return m_frameTiles; }
    /// The tiles of one style source in this frame (all tiles for a fixed
    /// set or a stand-in store; none for a source that was not opened).
    const std::vector<const DecodedTile*>& FrameTiles(const std::string& source) const;
    /// The name of the layer a style layer reads in its source's tiles: its
    /// `source-layer`, or "" for a GeoJSON source (one unnamed layer).
    std::string TileLayerName(const zqstyle::StyleLayer& layer) const;
    /// The store, or null for a fixed tile set (the first of several).
    TileStore* Store() const { return m_store; }
    const zqstyle::StyleDocument& Style() const { return m_style; }
    const std::string& Language() const { return m_lang; }
    zqstyle::SpriteSheet& Sprites() { return m_sprites; }
    /// The style zoom of an engine zoom (256-pixel tiles).
    static double StyleZoom(double zoom) { return zoom - 1; }
    /// This frame's evaluation context (valid after the frame element ran).
    inline zqstyle::StyleContext Context() const;
    /// An evaluation context at this style zoom, with the scene's scratch
    /// space (the elements evaluate on the scene's thread).
    zqstyle::StyleContext ContextAt(double styleZoom) const { return zqstyle::StyleContext(styleZoom, &m_scratch); }
    /// The colour to clear a frame of `map` to: the style's background
    /// layer at the zoom of the map's view (white without one).
    unsigned long Background(ZQ_Common::CZQMapObject& map) const;
    /// How to load a style document for a scene: with the scene's own
    /// members declared (the perspective sky, HorizonElement; the route, RouteElement).
    static zqstyle::StyleDocument::Options StyleOptions();
    /// The same in an evaluation context.
    unsigned long Background(const zqstyle::StyleContext& c) const;
    /// The shared feature adapter (the elements run on one thread).
    inline TileStyleFeature& Adapter();
    /// Problems met while building the scene (a missing sprite, icons the
    /// sprite lacks), one line each.
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    void Warn(const std::string& message);

    /// Called by the first element of every frame: updates the view window,
    /// re-places the labels when scale or rotation changed or a full frame
    /// has moved away from the labels placed (see kLabelReach) and, in
    /// perspective mode, empties the per-frame screen placer.
    void BeginFrame(ZQ_Common::CZQMapRender* render);
    inline const ViewWindow& Window() const;
    inline LabelPlacer& ScreenLabels();
    /// A screen rectangle that labels and symbols keep clear of: the
    /// attribution box of a picture the host writes. Honoured in every
    /// perspective frame (placed first in the per-frame screen placer) and
    /// in every top-down frame drawn in full. A top-down scroll cannot honour
    /// it: its copy carries the previous frame's labels, which move with the
    /// map, so it draws what a frame without the rectangle would; the next
    /// full frame clears it again. An empty rectangle (the default) turns it
    /// off, as a checker comparing scrolled frames with full ones needs.
    void KeepClear(const ZQ_Common::CZQRect& screen) { m_keepClear = screen; }
    /// True when a label or symbol covering `pixels` (screen) must not be
    /// drawn in this top-down frame because it meets the KeepClear rectangle.
    bool KeptClear(const ZQ_Common::CZQRect& pixels) const;
    /// Where labels along paths may be drawn whole (see LabelFit).
    inline LabelFit& PathLabelFit();
    /// For a checker comparing a scrolled frame with a full redraw of the
    /// same view: the next top-down frames take their labels along paths
    /// from this screen rectangle (the screen of the last full frame, moved
    /// by the scrolls since) rather than from their own last full frame; an
    /// empty rectangle ends that.
    void FitLabelsIn(const ZQ_Common::CZQRect& screen);
    /// This frame's detail by distance (local zoom, footprint, simplification).
    inline const DistanceDetail& Detail() const;
    /// The evaluation context of a feature of this box: the style zoom of
    /// its local zoom (the frame's in top-down frames).
    inline zqstyle::StyleContext ContextOf(const ZQ_Common::CZQRectDouble& box) const;
    /// Detail by distance on (the default) or off, for comparisons.
    void DetailByDistance(bool on) { m_detailOn = on; }
    /// Sub-pixel placement on, or off (the default: whole pixels, the
    /// device's pictures at its cost). Every frame hands it to its renderer
    /// and view (CZQMapRender::SetSubPixel, CZQMapView::SetSubPixel): lines,
    /// fills and circles placed to 1/64 pixel, lines at their exact widths,
    /// a settled camera at the view's own fraction, as a host that wants the
    /// style's exact geometry (the render-suite runner) needs.
    void SubPixel(bool on) { m_subPixel = on; }
    bool SubPixel() const { return m_subPixel; }
    /// How many label placements have been computed (for tests: a scroll
    /// must not trigger one).
    size_t Placements() const { return m_placements; }
    /// The next frame places every label again, as a change of scale would
    /// (for measuring what a placement costs).
    void PlaceLabelsAgain() { m_labelsStale = true; }
    /// Labels are placed near the view: over its geographic rectangle grown
    /// by kLabelReach + kLabelSlack pixels, and again when a full frame's
    /// rectangle grown by kLabelReach has left the area placed. The reach is
    /// wider than any label and than the distance at which a name is not
    /// repeated, so the screen shows the labels a placement of all the tiles
    /// would; the slack is how far a view may move before its labels are
    /// placed again.
    static constexpr double kLabelReach = 512;
    static constexpr double kLabelSlack = 256;
    /// On: every label of all the tiles is placed, whatever the view shows
    /// (slower, for comparisons); off (the default): only those near the view.
    void PlaceLabelsEverywhere(bool on) {
        m_labelsEverywhere = on;
        m_labelsStale = true;
    }

    /// Text metrics through a private measuring surface.
    bool MeasureText(ZQ_Common::CZQFont& font, const std::wstring& text, int& width, int& height);
    int TextAdvance(ZQ_Common::CZQFont& font, const std::wstring& text);

private:
    MapScene(const zqstyle::StyleDocument& style, const std::string& lang);
    /// Loads the style's sprite from `resolved`, or from where the style's
    /// folder says when it is "".
    void LoadSprite(const std::string& resolved);
    /// Takes the store's frame tiles and binds every element to them.
    void Rebind();
    bool m_storeBound = false;  // Rebind has run once

    const TileSet* m_tiles = nullptr;
    TileStore* m_store = nullptr;
    /// The stores read by view: one per source, or one standing in for all.
    struct SourceTiles {
        TileStore* store = nullptr;
        bool geojson = false;
        std::vector<const DecodedTile*> tiles;
    };
    std::vector<SourceTiles> m_sourceTiles;
    bool m_standIn = true;
    /// Style source name → its entry in m_sourceTiles.
    std::map<std::string, size_t> m_bySource;
    std::vector<const DecodedTile*> m_frameTiles;
    bool m_labelsStale = false;
    const zqstyle::StyleDocument& m_style;
    std::string m_lang;
    // Evaluation space for the elements' expressions; evaluating writes it.
    mutable zqstyle::StyleScratch m_scratch;
    zqstyle::SpriteSheet m_sprites;
    /// The parts the elements share: the feature adapter, the symbols, the
    /// view window, the label placers and fit, the detail by distance
    /// (MapSceneParts.h).
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    std::vector<std::string> m_warnings;
    ZQ_Common::CZQMapElementFactory m_factory;
    std::vector<std::unique_ptr<ZQ_Common::CZQDisplayElementBase>> m_owned;
    std::vector<MapLayerElement*> m_order;
    std::vector<MapLayerElement*> m_creationOrder;
    std::vector<StyleLayerElement*> m_layers;
    std::vector<StyleLayerElement*> m_labelPriority;
    ZQ_Common::CGraphics m_measure;
    size_t m_placements = 0;
    ZQ_Common::CZQRect m_keepClear{0, 0, -1, -1};
    /// Text measurements, by font and text (MeasureText, TextAdvance).
    struct Measured {
        bool ok = false;
        int width = 0, height = 0;
    };
    std::unordered_map<std::wstring, Measured> m_measured;
    std::unordered_map<std::wstring, int> m_advances;
    bool m_detailOn = true;
    bool m_subPixel = false;
    bool m_labelsEverywhere = false;
};

}  // namespace zqmap
