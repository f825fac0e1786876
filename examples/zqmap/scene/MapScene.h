// A map built from a tile set: the display elements, their order and style.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LabelFit.h"
#include "LabelPlacer.h"
#include "MapStyle.h"
#include "SymbolSet.h"
#include "TileSet.h"
#include "TileStore.h"
#include "ViewWindow.h"
#include "ZQMap.h"

namespace zqmap {

class LabelElement;
class MapLayerElement;

/// Everything zqmap's display elements share: the tiles, the style, the
/// label language, the per-frame view window, the label placement and the
/// symbols. Install creates the elements by layer name through a
/// CZQMapElementFactory (only for layers the tiles hold), adds them to a
/// map and puts them in drawing order with Above:
///
///   frame set-up, landcover, landuse, landuse_overlay, water, waterway,
///   aeroway areas, aeroway lines, buildings, boundaries, road casings,
///   road fills, railways and ferries (dashed), one-way arrows, road names,
///   station, POI and airport symbols, place names.
///
/// The scene owns the elements; it must outlive every map it is installed
/// in, or be removed from it first.
class MapScene {
public:
    /// `lang`: the label language, "en", "de", … (the name_xx tags), or
    /// "local" for the name in the local script; a feature without a name
    /// in that language shows its local name.
    explicit MapScene(const TileSet& tiles, const std::string& lang = "en",
                      const MapStyle& style = MapStyle::Default());
    /// A scene that reads its tiles by view from `store`: at the start of
    /// every frame it asks the store for the view's tiles, and when they
    /// changed it binds the elements to them again and re-places the labels.
    explicit MapScene(TileStore& store, const std::string& lang = "en", const MapStyle& style = MapStyle::Default());
    ~MapScene();
    MapScene(const MapScene&) = delete;
    MapScene& operator=(const MapScene&) = delete;

    /// Adds the elements to `map`, which holds no other elements, in drawing order.
    void Install(ZQ_Common::CZQMapObject& map);
    /// Takes the elements out of `map` again.
    void Remove(ZQ_Common::CZQMapObject& map);

    /// (factory name, layer) of every element in drawing order.
    static const std::vector<std::pair<std::string, std::string>>& Stack();
    /// The factory the scene creates its elements with.
    ZQ_Common::CZQMapElementFactory& Factory() { return m_factory; }
    /// The elements created by Install, in drawing order.
    const std::vector<MapLayerElement*>& Elements() const { return m_order; }

    /// The tiles the elements draw: all of a fixed tile set, or the store's
    /// tiles of the current frame.
    const std::vector<const DecodedTile*>& FrameTiles() const { return m_frameTiles; }
    /// The store, or null for a fixed tile set.
    TileStore* Store() const { return m_store; }
    const MapStyle& Style() const { return m_style; }
    const std::string& Language() const { return m_lang; }
    /// The label of a feature in the scene's language (UTF-8; empty when none).
    std::string LabelText(const TileFeature& f) const;

    /// Called by the first element of every frame: updates the view window,
    /// re-places the labels when scale or rotation changed and, in
    /// perspective mode, empties the per-frame screen placer.
    void BeginFrame(ZQ_Common::CZQMapRender* render);
    const ViewWindow& Window() const { return m_window; }
    LabelPlacer& ScreenLabels() { return m_screenLabels; }
    SymbolSet& Symbols() { return m_symbols; }
    /// A screen rectangle that labels and symbols keep clear of: the
    /// attribution box of the pictures zqmap writes. Honoured in every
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
    LabelFit& PathLabelFit() { return m_labelFit; }
    /// How many label placements have been computed (for tests: a scroll
    /// must not trigger one).
    size_t Placements() const { return m_placements; }

    /// Text metrics through a private measuring surface.
    bool MeasureText(ZQ_Common::CZQFont& font, const std::wstring& text, int& width, int& height);
    int TextAdvance(ZQ_Common::CZQFont& font, const std::wstring& text);

private:
    MapScene(const std::string& lang, const MapStyle& style);
    void CreateElements();
    /// Takes the store's frame tiles and binds every element to them.
    void Rebind();

    const TileSet* m_tiles = nullptr;
    TileStore* m_store = nullptr;
    std::vector<const DecodedTile*> m_frameTiles;
    bool m_labelsStale = false;
    const MapStyle& m_style;
    std::string m_lang;
    ZQ_Common::CZQMapElementFactory m_factory;
    std::vector<std::unique_ptr<ZQ_Common::CZQDisplayElementBase>> m_owned;
    std::vector<MapLayerElement*> m_order;
    std::vector<MapLayerElement*> m_creationOrder;
    std::vector<LabelElement*> m_labelPriority;
    ViewWindow m_window;
    LabelPlacer m_worldLabels;
    LabelPlacer m_screenLabels;
    SymbolSet m_symbols;
    ZQ_Common::CGraphics m_measure;
    size_t m_placements = 0;
    ZQ_Common::CZQRect m_keepClear{0, 0, -1, -1};
    LabelFit m_labelFit;
};

}  // namespace zqmap
