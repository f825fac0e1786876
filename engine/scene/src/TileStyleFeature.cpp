#include "TileStyleFeature.h"

#include <cstdlib>

namespace zqmap {

TileStyleFeature::TileStyleFeature(const std::string& lang)
    : m_nameKey(lang == "en"      ? ""
                : lang == "local" ? "name"
                                  : "name_" + lang) {}

zqstyle::StyleFeature::Geometry TileStyleFeature::GeometryType() const {
    if (!m_feature) return Unknown;
    switch (m_feature->type) {
        case TileFeature::Point: return Point;
        case TileFeature::Line: return LineString;
        case TileFeature::Polygon: return Polygon;
    }
    return Unknown;
}

bool TileStyleFeature::Id(uint64_t& id) const {
    if (!m_feature || !m_feature->hasId) return false;
    id = m_feature->id;
    return true;
}

bool TileStyleFeature::Property(const std::string& key, zqstyle::StyleValue& out) const {
    if (!m_feature) return false;
    const std::string& wanted = !m_nameKey.empty() && key == "name_en" ? m_nameKey : key;
    const auto& props = m_feature->properties;
    for (size_t k = 0; k < props.size(); ++k) {
        if (props[k].first != wanted) continue;
        const std::string& text = props[k].second;
        const TileFeature::ValueKind kind = k < m_feature->kinds.size() ? m_feature->kinds[k] : TileFeature::Text;
        if (kind == TileFeature::Number) {
            out = zqstyle::StyleValue::Of(std::strtod(text.c_str(), nullptr));
        } else if (kind == TileFeature::Boolean) {
            out = zqstyle::StyleValue::Of(text == "true");
        } else {
            out = zqstyle::StyleValue::Of(text);
        }
        return true;
    }
    return false;
}

}  // namespace zqmap
