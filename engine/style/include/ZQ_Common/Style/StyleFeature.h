// What the style engine asks of a map feature.
#pragma once

#include <cstdint>
#include <string>

#include "ZQ_Common/Style/StyleValue.h"
#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

/// A feature as filters and expressions see it. The host adapts its own
/// feature type (zqmap: a decoded vector-tile feature); the engine never
/// keeps a feature beyond one evaluation.
class ZQ_STYLE_API StyleFeature {
public:
    enum Geometry { Unknown = 0, Point = 1, LineString = 2, Polygon = 3 };

    virtual ~StyleFeature() {}
    virtual Geometry GeometryType() const = 0;
    /// False when the feature carries no id.
    virtual bool Id(uint64_t& id) const = 0;
    /// The property's typed value (string, number or boolean); false when
    /// the feature lacks it. `out` may point into the feature.
    virtual bool Property(const std::string& key, StyleValue& out) const = 0;
};

}  // namespace zqstyle
