// A decoded tile feature as the style engine sees it.
#pragma once

#include <string>

#include "ZQ_Common/Style/StyleFeature.h"
#include "ZQ_Common/Tiles/TileFeature.h"

namespace zqmap {

/// Adapts a TileFeature to zqstyle::StyleFeature: typed tag values (text,
/// numbers and booleans as the tile stored them), the geometry type and
/// the id. One adapter is bound to feature after feature, so evaluating a
/// style allocates nothing.
///
/// The label language: a style names its labels by `name_en` (the style
/// files of this repository do); a scene drawn in another language reads
/// `name_<lang>` wherever the style reads `name_en`, and `name` for the
/// language "local". A feature without a name in that language falls back
/// as the style says (its `coalesce` with `name`).
class TileStyleFeature : public zqstyle::StyleFeature {
public:
    explicit TileStyleFeature(const std::string& lang = "en");
    void Bind(const TileFeature* f) { m_feature = f; }
    const TileFeature* Feature() const { return m_feature; }

    Geometry GeometryType() const override;
    bool Id(uint64_t& id) const override;
    bool Property(const std::string& key, zqstyle::StyleValue& out) const override;

private:
    const TileFeature* m_feature = nullptr;
    std::string m_nameKey;
};

}  // namespace zqmap
