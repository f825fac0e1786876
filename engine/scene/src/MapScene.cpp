#include "ZQ_Common/Scene/MapScene.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "BackgroundLayerElement.h"
#include "CircleLayerElement.h"
#include "FillLayerElement.h"
#include "FrameSetupElement.h"
#include "HorizonElement.h"
#include "LineLayerElement.h"
#include "MapSceneParts.h"
#include "RasterLayerElement.h"
#include "StyleLayerElement.h"
#include "SymbolLayerElement.h"
#include "ZQ_Common/Scene/RouteElement.h"
#include "ZQ_Common/Scene/StyleSources.h"
#include "ZQ_Common/Tiles/FrameZoom.h"
#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

using ZQ_Common::CZQDisplayElementBase;

namespace {

template <class T>
CZQDisplayElementBase* Create() {
    return new T;
}

}  // namespace

MapScene::MapScene(const TileSet& tiles, const zqstyle::StyleDocument& style, const std::string& lang)
    : MapScene(style, lang) {
    m_tiles = &tiles;
    for (const DecodedTile& t : tiles.Tiles()) m_frameTiles.push_back(&t);
    LoadSprite("");
}

MapScene::MapScene(TileStore& store, const zqstyle::StyleDocument& style, const std::string& lang)
    : MapScene(style, lang) {
    m_store = &store;
    m_sourceTiles.resize(1);
    m_sourceTiles[0].store = &store;
    LoadSprite("");
}

MapScene::MapScene(StyleSources& sources, const zqstyle::StyleDocument& style, const std::string& lang)
    : MapScene(style, lang) {
    m_store = sources.Primary();
    m_standIn = sources.StandIn();
    for (const StyleSources::Entry& e : sources.Entries()) {
        SourceTiles t;
        t.store = e.store.get();
        t.geojson = e.geojson != nullptr;
        m_sourceTiles.push_back(t);
    }
    // Which store serves each source the style names.
    for (const zqstyle::StyleDocument::Source& s : style.Sources()) {
        const TileStore* store = sources.For(s.name);
        for (size_t k = 0; k < m_sourceTiles.size(); ++k)
            if (m_sourceTiles[k].store == store) m_bySource[s.name] = k;
    }
    for (const std::string& w : sources.Warnings()) Warn(w);
    const std::string sprite = style.Sprite().compare(0, 8, "local://") == 0 ? sources.Resolve(style.Sprite()) : "";
    LoadSprite(sprite);
}

MapScene::MapScene(const zqstyle::StyleDocument& style, const std::string& lang)
    : m_style(style), m_lang(lang), m_parts(new Parts(lang)) {
    m_measure.Initialize(1, 1, 0xFFFFFF);
    m_factory.Register("#frame", &Create<FrameSetupElement>);
    m_factory.Register("#horizon", &Create<HorizonElement>);
    m_factory.Register("background", &Create<BackgroundLayerElement>);
    m_factory.Register("fill", &Create<FillLayerElement>);
    m_factory.Register("line", &Create<LineLayerElement>);
    m_factory.Register("symbol", &Create<SymbolLayerElement>);
    m_factory.Register("circle", &Create<CircleLayerElement>);
    m_factory.Register("raster", &Create<RasterLayerElement>);
}

void MapScene::LoadSprite(const std::string& resolved) {
    if (!m_style.Sprite().empty()) {
        const std::string base =
            resolved.empty() ? zqstyle::SpriteSheet::Resolve(m_style.Sprite(), m_style.Directory()) : resolved;
        std::string error;
        std::vector<std::string> warnings;
        if (!m_sprites.Load(base, 1, error, warnings))
            Warn("sprite '" + m_style.Sprite() + "': " + error + "; its icons are not drawn");
        for (const std::string& w : warnings) Warn(w);
    }
    m_parts->symbols.AddTo(m_sprites);
}

const std::vector<const DecodedTile*>& MapScene::FrameTiles(const std::string& source) const {
    if (m_tiles || m_sourceTiles.empty()) return m_frameTiles;
    if (m_standIn) return m_sourceTiles.front().tiles;
    auto it = m_bySource.find(source);
    if (it != m_bySource.end()) return m_sourceTiles[it->second].tiles;
    static const std::vector<const DecodedTile*> none;
    return none;
}

std::string MapScene::TileLayerName(const zqstyle::StyleLayer& layer) const {
    if (!m_standIn) {
        auto it = m_bySource.find(layer.source);
        if (it != m_bySource.end() && m_sourceTiles[it->second].geojson) return "";
    }
    return layer.sourceLayer;
}

MapScene::~MapScene() {}

void MapScene::Warn(const std::string& message) {
    if (std::find(m_warnings.begin(), m_warnings.end(), message) == m_warnings.end()) m_warnings.push_back(message);
}

void MapScene::Build() {
    if (!m_owned.empty()) return;
    // Where each source layer first appears in the tiles: elements are
    // created in that order, the way a host meets the data, and Install
    // then stacks them in the document's order.
    std::map<std::string, size_t> firstSeen;
    // Read by view, the layers are not known before the tiles come: every
    // element is created, and one whose layer no tile holds draws nothing.
    for (const DecodedTile* t : m_frameTiles)
        for (const TileLayer& l : t->layers) firstSeen.emplace(l.name, firstSeen.size());
    CZQDisplayElementBase* frame = m_factory.CreateElement("#frame");
    m_owned.emplace_back(frame);
    MapLayerElement* frameElement = static_cast<MapLayerElement*>(frame);
    frameElement->Attach(*this, "");
    m_order.push_back(frameElement);
    // The perspective sky and haze, drawn over everything else.
    CZQDisplayElementBase* sky = m_factory.CreateElement("#horizon");
    m_owned.emplace_back(sky);
    MapLayerElement* horizon = static_cast<MapLayerElement*>(sky);
    horizon->Attach(*this, "");
    for (const zqstyle::StyleLayer& layer : m_style.Layers()) {
        CZQDisplayElementBase* e = m_factory.CreateElement(layer.typeName);
        if (!e) continue;
        m_owned.emplace_back(e);
        StyleLayerElement* element = static_cast<StyleLayerElement*>(e);
        element->Bind(*this, layer);
        m_layers.push_back(element);
        m_order.push_back(element);
    }
    m_order.push_back(horizon);
    // Labels of the layers drawn last (on top) are placed first.
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it)
        if ((*it)->Layer()->type == zqstyle::StyleLayer::Symbol) m_labelPriority.push_back(*it);
    m_creationOrder.push_back(frameElement);
    m_creationOrder.push_back(horizon);
    std::vector<StyleLayerElement*> created = m_layers;
    std::stable_sort(created.begin(), created.end(), [&](StyleLayerElement* a, StyleLayerElement* b) {
        auto rank = [&](StyleLayerElement* e) {
            auto it = firstSeen.find(e->Layer()->sourceLayer);
            return it == firstSeen.end() ? firstSeen.size() : it->second;
        };
        return rank(a) < rank(b);
    });
    m_creationOrder.insert(m_creationOrder.end(), created.begin(), created.end());
}

void MapScene::Install(ZQ_Common::CZQMapObject& map) {
    Build();
    for (MapLayerElement* e : m_creationOrder) map.AddMapDisplayElement(e);
    // Selection by exchange: Above swaps the element into place i, and the
    // one it displaces moves further back, among those still to be placed.
    for (size_t i = 0; i < m_order.size(); ++i) map.Above(m_order[i], static_cast<int>(i));
}

void MapScene::Remove(ZQ_Common::CZQMapObject& map) {
    for (MapLayerElement* e : m_order) map.RemoveMapDisplayElement(e);
}

zqstyle::StyleDocument::Options MapScene::StyleOptions() {
    zqstyle::StyleDocument::Options options;
    HorizonElement::Declare(options);
    RouteElement::Declare(options);
    return options;
}

unsigned long MapScene::Background(ZQ_Common::CZQMapObject& map) const {
    return Background(ContextAt(StyleZoom(FrameZoom::Of(map.MapView(), map.MapView()->GetMode()))));
}

unsigned long MapScene::Background(const zqstyle::StyleContext& c) const {
    for (const zqstyle::StyleLayer& l : m_style.Layers()) {
        if (l.type != zqstyle::StyleLayer::Background || !l.VisibleAt(c.zoom)) continue;
        // A pattern takes the colour's place; the element draws it over white.
        if (l.Set(zqstyle::StyleProperty::BackgroundPattern)) return 0xFFFFFF;
        const zqstyle::StyleColour colour = l.Colour(zqstyle::StyleProperty::BackgroundColor, c);
        const double opacity = l.Number(zqstyle::StyleProperty::BackgroundOpacity, c);
        // The clear colour is opaque: a translucent background is mixed with white.
        const double a = std::max(0.0, std::min(1.0, colour.a * opacity));
        const zqstyle::StyleColour white(255, 255, 255);
        return white.Mix(zqstyle::StyleColour(colour.r, colour.g, colour.b), a).ToZQ();
    }
    return 0xFFFFFF;
}

void MapScene::Rebind() {
    for (SourceTiles& s : m_sourceTiles) {
        s.tiles.clear();
        for (const auto& t : s.store->Tiles()) s.tiles.push_back(t.get());
    }
    m_frameTiles.clear();
    for (const SourceTiles& s : m_sourceTiles)
        if (s.store == m_store) m_frameTiles = s.tiles;
    m_order.front()->Attach(*this, "");
    for (StyleLayerElement* e : m_layers) e->Bind(*this, *e->Layer());
    m_labelsStale = true;
    m_storeBound = true;
}

void MapScene::BeginFrame(ZQ_Common::CZQMapRender* render) {
    render->SetSubPixel(m_subPixel);
    if (render->MapView() != nullptr) render->MapView()->SetSubPixel(m_subPixel);
    m_parts->window.Update(render);
    m_parts->labelFit.BeginFrame(render);
    ZQ_Common::CZQMapView* view = render->MapView();
    m_parts->detail.Update(view, m_detailOn && m_parts->window.Mode3D(), m_parts->window.Zoom());
    // The elements keep pointers into the tiles: they are bound again
    // whenever the frame's tiles change, before any of them draws, and in a
    // scene's first frame (a store that another scene already used, as when
    // the style changes, may report no change).
    bool changed = false;
    for (SourceTiles& s : m_sourceTiles)
        if (s.store->BeginFrame(view, m_parts->window.Mode3D(), m_parts->window.Scrolled())) changed = true;
    if (changed || (!m_sourceTiles.empty() && !m_storeBound)) Rebind();
    // In perspective the world placement is made north-up: a drive turns
    // the map every frame, and placing every label again each time cost
    // more than the rest of the frame; there the per-frame screen placer
    // settles what the turn brings together, and along-path stretches are
    // measured in lengths, which a rotation keeps.
    const double sx = view->ScaleX(), sy = view->ScaleY(),
                 rot = m_parts->window.Mode3D() ? 0.0 : m_parts->window.Rotation();
    // Labels are placed over the view's area grown by kLabelReach plus
    // kLabelSlack, and again at a full frame whose view grown by kLabelReach
    // has left that area: the screen always has kLabelReach pixels of placed
    // labels round it. A scrolled frame never needs more: it shows only
    // labels of the last full frame's screen (LabelFit).
    LabelPlacer& world = m_parts->worldLabels;
    const ZQ_Common::CZQRectDouble& geo = m_parts->window.GeoRect();
    auto grown = [&](double pixels) {
        const double gx = pixels * std::fabs(sx), gy = pixels * std::fabs(sy);
        return ZQ_Common::CZQRectDouble(geo.minX - gx, geo.minY - gy, geo.maxX + gx, geo.maxY + gy);
    };
    bool left = false;
    if (!m_labelsEverywhere && !m_parts->window.Scrolled()) {
        const ZQ_Common::CZQRectDouble need = grown(kLabelReach);
        const ZQ_Common::CZQRectDouble& area = world.Area();
        left = !(need.minX >= area.minX && need.maxX <= area.maxX && need.minY >= area.minY && need.maxY <= area.maxY);
    }
    if (m_labelsStale || left || !world.Matches(sx, sy, rot)) {
        m_labelsStale = false;
        world.Reset(sx, sy, rot);
        if (!m_labelsEverywhere) world.SetArea(grown(kLabelReach + kLabelSlack));
        for (StyleLayerElement* e : m_labelPriority) e->PlaceLabels(world, m_parts->window.Zoom());
        ++m_placements;
    }
    if (m_parts->window.Mode3D()) {
        m_parts->screenLabels.SetScreen();
        if (!m_keepClear.IsEmpty())
            m_parts->screenLabels.Occupy({double(m_keepClear.left), double(m_keepClear.top), double(m_keepClear.right),
                                          double(m_keepClear.bottom)});
    }
}

std::vector<std::pair<const zqstyle::StyleLayer*, size_t>> MapScene::LayerFeatures(double styleZoom) const {
    std::vector<std::pair<const zqstyle::StyleLayer*, size_t>> layers;
    for (const StyleLayerElement* e : m_layers) layers.emplace_back(e->Layer(), e->Matching(styleZoom));
    return layers;
}

void MapScene::FitLabelsIn(const ZQ_Common::CZQRect& screen) { m_parts->labelFit.FitIn(screen); }

bool MapScene::KeptClear(const ZQ_Common::CZQRect& pixels) const {
    if (m_keepClear.IsEmpty() || m_parts->window.Mode3D() || m_parts->window.Scrolled()) return false;
    return pixels.right >= m_keepClear.left && pixels.left <= m_keepClear.right && pixels.bottom >= m_keepClear.top &&
           pixels.top <= m_keepClear.bottom;
}

namespace {

/// What a measurement depends on: family, size, weight, halo, letter spacing
/// and the text.
std::wstring MeasureKey(const ZQ_Common::CZQFont& font, const std::wstring& text) {
    std::wstring key(font.Family().begin(), font.Family().end());
    key += L'\x1f';
    key += std::to_wstring(font.PixelSize()) + L'/' + std::to_wstring(font.HaloWidth()) + (font.Bold() ? L"b" : L"r");
    if (font.LetterSpacing() != 0) key += L'/' + std::to_wstring(font.LetterSpacing());
    key += L'\x1f';
    key += text;
    return key;
}

}  // namespace

// Measurements are kept: labels are placed again whenever the frame's tiles
// change (a drive crosses tiles every few seconds), and laying the same
// names out again with pango was most of such a frame.
bool MapScene::MeasureText(ZQ_Common::CZQFont& font, const std::wstring& text, int& width, int& height) {
    const std::wstring key = MeasureKey(font, text);
    auto it = m_measured.find(key);
    if (it == m_measured.end()) {
        Measured m;
        m.ok = m_measure.MeasureText(&font, text.c_str(), m.width, m.height);
        it = m_measured.emplace(key, m).first;
    }
    width = it->second.width;
    height = it->second.height;
    return it->second.ok;
}

int MapScene::TextAdvance(ZQ_Common::CZQFont& font, const std::wstring& text) {
    const std::wstring key = MeasureKey(font, text);
    auto it = m_advances.find(key);
    if (it == m_advances.end()) it = m_advances.emplace(key, m_measure.TextAdvance(&font, text)).first;
    return it->second;
}

}  // namespace zqmap
