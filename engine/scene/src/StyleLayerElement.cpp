#include "StyleLayerElement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

void StyleLayerElement::Bind(MapScene& scene, const zqstyle::StyleLayer& layer) {
    m_style = &layer;
    Attach(scene, scene.TileLayerName(layer), layer.source);
    m_zoomFilter = layer.filter.ZoomDependent();
    const zqstyle::StyleContext anyZoom = scene.ContextAt(0);
    std::vector<FeatureList> last = std::move(m_features);
    std::vector<bool> taken(last.size(), false);
    m_features.assign(m_refs.size(), FeatureList());
    TileStyleFeature& adapter = scene.Adapter();
    // A tile kept from the last binding (same id, same features) is not
    // filtered again: a drive or pan that reaches new tiles binds every
    // element again, and filtering all the tiles it already had was most
    // of such a frame.
    if (m_keptFor != &layer) m_kept.clear();
    m_keptFor = &layer;
    std::map<std::tuple<int, int, int>, Kept> kept;
    for (size_t r = 0; r < m_refs.size(); ++r) {
        const std::vector<TileFeature>& features = m_refs[r].layer->features;
        const TileId& id = m_refs[r].tile->id;
        const std::tuple<int, int, int> key(id.z, id.x, id.y);
        FeatureList& list = m_features[r];
        list.base = features.data();
        kept[key] = Kept{features.size(), r};
        auto old = m_kept.find(key);
        if (old != m_kept.end() && old->second.count == features.size() && old->second.ref < last.size() &&
            !taken[old->second.ref]) {
            list.indices = std::move(last[old->second.ref].indices);
            taken[old->second.ref] = true;
            continue;
        }
        for (size_t i = 0; i < features.size(); ++i) {
            const TileFeature& f = features[i];
            if (!Draws(f)) continue;
            adapter.Bind(&f);
            if (!m_zoomFilter && !layer.Matches(anyZoom, adapter)) continue;
            list.indices.push_back(static_cast<uint32_t>(i));
        }
        list.indices.shrink_to_fit();
    }
    m_kept = std::move(kept);
}

void StyleLayerElement::PlaceLabels(LabelPlacer&, double) {}

bool StyleLayerElement::DrawnInFrame(const zqstyle::StyleContext& c) const {
    if (!Visible() || !m_style || !m_scene) return false;
    const DistanceDetail& d = m_scene->Detail();
    if (!d.Active()) return m_style->VisibleAt(c.zoom);
    const double farthest = MapScene::StyleZoom(d.FarthestZoom());
    return m_style->visible && m_style->minzoom <= c.zoom && m_style->maxzoom > farthest;
}

bool StyleLayerElement::FeatureContext(const ZQ_Common::CZQRectDouble& box, const zqstyle::StyleContext& frame,
                                       zqstyle::StyleContext& out) const {
    const DistanceDetail& d = m_scene->Detail();
    if (!d.Active()) {
        out = frame;
        return true;
    }
    if (!d.InFootprint(box)) return false;
    out = m_scene->ContextOf(box);
    return m_style->VisibleAt(out.zoom);
}

void StyleLayerElement::PatternPlacement(int width, int height, double& x, double& y, double& angle,
                                         double& grow) const {
    x = y = angle = 0;
    grow = 1;
    if (!m_scene || width <= 0 || height <= 0) return;
    const ViewWindow& w = m_scene->Window();
    ZQ_Common::CZQMapView* view = w.View();
    if (!view) return;
    // A style zoom counts 512-pixel tiles, which cover what 256-pixel tiles
    // of the same zoom number do.
    const double styleZoom = MapScene::StyleZoom(w.Zoom());
    const int z = std::min(24, std::max(0, ZQ_Common::ZQTrunc(std::floor(styleZoom))));
    const int64_t n = int64_t{1} << z;
    const ZQ_Common::CZQPointDouble centre = view->Center();
    const double lat = std::max(-WebMercator::MaxLatitude(), std::min(WebMercator::MaxLatitude(), centre.y));
    // The centre and the corner of its tile in tiles of that zoom (Web
    // Mercator, not the view's linear degrees, which bend away from it far
    // from the centre).
    const double cx = WebMercator::LonToTileX(centre.x, z), cy = WebMercator::LatToTileY(lat, z);
    const int64_t tx = std::min<int64_t>(n - 1, std::max<int64_t>(0, ZQ_Common::ZQTrunc(std::floor(cx))));
    const int64_t ty = std::min<int64_t>(n - 1, std::max<int64_t>(0, ZQ_Common::ZQTrunc(std::floor(cy))));
    // Frame pixels per tile, and the corner's place on the screen, turned
    // as the view turns east.
    const double tile = 512 * std::pow(2.0, styleZoom - z);
    const ZQ_Common::CZQPointDouble far(centre.x + std::fabs(view->ScaleX()) * 4096, centre.y);
    const tagPOINT s = view->GpToVp(centre), e = view->GpToVp(far);
    angle =
        (e.y == s.y && e.x > s.x) ? 0.0 : std::atan2(static_cast<double>(e.y) - s.y, static_cast<double>(e.x) - s.x);
    const double c = std::cos(angle), sn = std::sin(angle);
    // From the centre to the pattern's first repeat at or before the corner:
    // the corner's pixel in the pyramid, reduced to one repeat of the image.
    grow = tile / 512;
    const double ox = (static_cast<double>(tx) - cx) * tile - static_cast<double>((tx * 512) % width) * grow;
    const double oy = (static_cast<double>(ty) - cy) * tile - static_cast<double>((ty * 512) % height) * grow;
    if (angle == 0.0 && grow == 1) {
        // On whole pixels an upright pattern is copied, not filtered: it stays sharp.
        x = std::floor(s.x + ox + 0.5);
        y = std::floor(s.y + oy + 0.5);
        return;
    }
    x = s.x + c * ox - sn * oy;
    y = s.y + sn * ox + c * oy;
}

bool StyleLayerElement::Translation(zqstyle::StyleProperty::Id translate, bool viewport, const zqstyle::StyleContext& c,
                                    double& dx, double& dy, int& reach) const {
    dx = dy = 0;
    reach = 0;
    if (!m_style || !m_scene || !m_style->Set(translate)) return false;
    const zqstyle::StyleValue t = m_style->Value(translate, c);
    if (t.kind != zqstyle::StyleValue::Array || t.count != 2 || t.items[0].kind != zqstyle::StyleValue::Number ||
        t.items[1].kind != zqstyle::StyleValue::Number || !(std::fabs(t.items[0].number) < 1e4) ||
        !(std::fabs(t.items[1].number) < 1e4))
        return false;
    double x = t.items[0].number, y = t.items[1].number;
    if (x == 0 && y == 0) return false;
    const ViewWindow& w = m_scene->Window();
    if (viewport && w.Rotation() != 0) {
        // Screen axes back to the map's: the view turns the map by its rotation.
        const double r = w.Rotation(), cs = std::cos(r), sn = std::sin(r);
        const double mx = cs * x + sn * y, my = -sn * x + cs * y;
        x = mx;
        y = my;
    }
    dx = x * std::fabs(w.View()->ScaleX());
    dy = -y * std::fabs(w.View()->ScaleY());
    reach = ZQ_Common::ZQTrunc(std::ceil(std::fabs(t.items[0].number) + std::fabs(t.items[1].number)));
    return true;
}

bool StyleLayerElement::Draws(const TileFeature&) const { return true; }

bool StyleLayerElement::Passes(const TileFeature& f, const zqstyle::StyleContext& c) const {
    if (!m_zoomFilter) return true;
    TileStyleFeature& adapter = m_scene->Adapter();
    adapter.Bind(&f);
    return m_style->Matches(c, adapter);
}

size_t StyleLayerElement::Matching(double styleZoom) const {
    if (!m_style || !m_style->VisibleAt(styleZoom)) return 0;
    const zqstyle::StyleContext c = m_scene->ContextAt(styleZoom);
    size_t n = 0;
    for (const auto& tile : m_features)
        for (const TileFeature* f : tile)
            if (Passes(*f, c)) ++n;
    return n;
}

}  // namespace zqmap
