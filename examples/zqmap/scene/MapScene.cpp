#include "MapScene.h"

#include <algorithm>
#include <set>

#include "AreaElement.h"
#include "DashedLineElement.h"
#include "FrameSetupElement.h"
#include "LabelElement.h"
#include "OnewayArrowElement.h"
#include "PlaceLabelElement.h"
#include "PlainLineElement.h"
#include "PoiElement.h"
#include "RoadCasingElement.h"
#include "RoadFillElement.h"
#include "RoadLabelElement.h"

namespace zqmap {

using ZQ_Common::CZQDisplayElementBase;

namespace {

template <class T>
CZQDisplayElementBase* Create() {
    return new T;
}

/// Label placement priority: the first element placed wins a contested spot.
const char* const kLabelPriority[] = {"place_label", "airport_label", "poi_label", "rail_station_label",
                                      "road_label"};

}  // namespace

MapScene::MapScene(const TileSet& tiles, const std::string& lang, const MapStyle& style)
    : MapScene(lang, style) {
    m_tiles = &tiles;
    for (const DecodedTile& t : tiles.Tiles()) m_frameTiles.push_back(&t);
}

MapScene::MapScene(TileStore& store, const std::string& lang, const MapStyle& style) : MapScene(lang, style) {
    m_store = &store;
}

MapScene::MapScene(const std::string& lang, const MapStyle& style) : m_style(style), m_lang(lang) {
    m_measure.Initialize(1, 1, 0xFFFFFF);
    m_factory.Register("#frame", &Create<FrameSetupElement>);
    for (const char* area : {"landcover", "landuse", "landuse_overlay", "water", "aeroway", "building"})
        m_factory.Register(area, &Create<AreaElement>);
    m_factory.Register("waterway", &Create<PlainLineElement>);
    m_factory.Register("aeroway/line", &Create<PlainLineElement>);
    m_factory.Register("admin", &Create<DashedLineElement>);
    m_factory.Register("road/casing", &Create<RoadCasingElement>);
    m_factory.Register("road", &Create<RoadFillElement>);
    m_factory.Register("road/dashed", &Create<DashedLineElement>);
    m_factory.Register("road/oneway", &Create<OnewayArrowElement>);
    m_factory.Register("road_label", &Create<RoadLabelElement>);
    for (const char* poi : {"rail_station_label", "poi_label", "airport_label"})
        m_factory.Register(poi, &Create<PoiElement>);
    m_factory.Register("place_label", &Create<PlaceLabelElement>);
}

MapScene::~MapScene() {}

const std::vector<std::pair<std::string, std::string>>& MapScene::Stack() {
    static const std::vector<std::pair<std::string, std::string>> stack = {
        {"#frame", ""},
        {"landcover", "landcover"},
        {"landuse", "landuse"},
        {"landuse_overlay", "landuse_overlay"},
        {"water", "water"},
        {"waterway", "waterway"},
        {"aeroway", "aeroway"},
        {"aeroway/line", "aeroway"},
        {"building", "building"},
        {"admin", "admin"},
        {"road/casing", "road"},
        {"road", "road"},
        {"road/dashed", "road"},
        {"road/oneway", "road"},
        {"road_label", "road_label"},
        {"rail_station_label", "rail_station_label"},
        {"poi_label", "poi_label"},
        {"airport_label", "airport_label"},
        {"place_label", "place_label"},
    };
    return stack;
}

void MapScene::CreateElements() {
    if (!m_owned.empty()) return;
    // The layers the tiles hold, in the order the first tiles list them.
    // Read by view, the layers are not known before the tiles come: every
    // element is created, and one whose layer no tile holds draws nothing.
    std::vector<std::string> layers;
    std::set<std::string> seen;
    for (const DecodedTile* t : m_frameTiles)
        for (const TileLayer& l : t->layers)
            if (seen.insert(l.name).second) layers.push_back(l.name);
    if (m_store)
        for (const auto& entry : Stack())
            if (!entry.second.empty() && seen.insert(entry.second).second) layers.push_back(entry.second);

    // Created in data order, the way a host meets the layers; Install then
    // sorts them into drawing order.
    std::vector<std::pair<std::string, std::string>> wanted;
    wanted.emplace_back("#frame", "");
    for (const std::string& layer : layers)
        for (const auto& entry : Stack())
            if (entry.second == layer) wanted.push_back(entry);
    std::vector<std::pair<std::string, std::string>> created;
    for (const auto& entry : wanted) {
        CZQDisplayElementBase* e = m_factory.CreateElement(entry.first);
        if (!e) continue;
        MapLayerElement* element = static_cast<MapLayerElement*>(e);
        m_owned.emplace_back(e);
        element->Attach(*this, entry.second);
        m_order.push_back(element);
        created.push_back(entry);
    }
    for (const char* name : kLabelPriority) {
        for (size_t k = 0; k < m_order.size(); ++k)
            if (created[k].first == name) m_labelPriority.push_back(static_cast<LabelElement*>(m_order[k]));
    }
    // m_order becomes the drawing order.
    std::vector<MapLayerElement*> ordered;
    for (const auto& entry : Stack())
        for (size_t k = 0; k < created.size(); ++k)
            if (created[k] == entry) ordered.push_back(m_order[k]);
    m_creationOrder = m_order;
    m_order = ordered;
}

void MapScene::Install(ZQ_Common::CZQMapObject& map) {
    CreateElements();
    for (MapLayerElement* e : m_creationOrder) map.AddMapDisplayElement(e);
    // Selection by exchange: Above swaps the element into place i, and the
    // one it displaces moves further back, among those still to be placed.
    for (size_t i = 0; i < m_order.size(); ++i) map.Above(m_order[i], static_cast<int>(i));
}

void MapScene::Remove(ZQ_Common::CZQMapObject& map) {
    for (MapLayerElement* e : m_order) map.RemoveMapDisplayElement(e);
}

std::string MapScene::LabelText(const TileFeature& f) const {
    if (m_lang != "local") {
        const std::string* v = f.Property("name_" + m_lang);
        if (v && !v->empty()) return *v;
    }
    return f.PropertyOr("name", "");
}

void MapScene::Rebind() {
    m_frameTiles.clear();
    for (const auto& t : m_store->Tiles()) m_frameTiles.push_back(t.get());
    for (MapLayerElement* e : m_order) e->Attach(*this, e->LayerName());
    m_labelsStale = true;
}

void MapScene::BeginFrame(ZQ_Common::CZQMapRender* render) {
    m_window.Update(render);
    m_labelFit.BeginFrame(render);
    ZQ_Common::CZQMapView* view = render->MapView();
    // The elements keep pointers into the tiles: they are bound again
    // whenever the frame's tiles change, before any of them draws.
    if (m_store && m_store->BeginFrame(view, m_window.Mode3D(), m_window.Scrolled())) Rebind();
    const double sx = view->ScaleX(), sy = view->ScaleY(), rot = m_window.Rotation();
    if (m_labelsStale || !m_worldLabels.Matches(sx, sy, rot)) {
        m_labelsStale = false;
        m_worldLabels.Reset(sx, sy, rot);
        for (LabelElement* e : m_labelPriority) e->PlaceLabels(m_worldLabels, m_window.Zoom());
        ++m_placements;
    }
    if (m_window.Mode3D()) {
        m_screenLabels.SetScreen();
        if (!m_keepClear.IsEmpty())
            m_screenLabels.Occupy({double(m_keepClear.left), double(m_keepClear.top), double(m_keepClear.right),
                                   double(m_keepClear.bottom)});
    }
}

bool MapScene::KeptClear(const ZQ_Common::CZQRect& pixels) const {
    if (m_keepClear.IsEmpty() || m_window.Mode3D() || m_window.Scrolled()) return false;
    return pixels.right >= m_keepClear.left && pixels.left <= m_keepClear.right && pixels.bottom >= m_keepClear.top &&
           pixels.top <= m_keepClear.bottom;
}

bool MapScene::MeasureText(ZQ_Common::CZQFont& font, const std::wstring& text, int& width, int& height) {
    return m_measure.MeasureText(&font, text.c_str(), width, height);
}

int MapScene::TextAdvance(ZQ_Common::CZQFont& font, const std::wstring& text) {
    return m_measure.TextAdvance(&font, text);
}

}  // namespace zqmap
