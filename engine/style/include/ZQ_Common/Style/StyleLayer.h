// One layer of a style document, compiled.
#pragma once

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ZQ_Common/Style/StyleExpression.h"
#include "ZQ_Common/Style/StyleProperty.h"
#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

/// A style layer: what it draws (type, source layer, filter, zoom range)
/// and how (its layout and paint properties, compiled). Every known
/// property has an expression: the document's, or the property's default
/// when the document gives none or gives one the engine cannot read.
class ZQ_STYLE_API StyleLayer {
public:
    enum Type { Background, Fill, Line, Symbol, Circle, Other };

    std::string id;
    /// The type as written ("fill", "raster", …).
    std::string typeName;
    Type type = Other;
    std::string source;
    std::string sourceLayer;
    /// Drawn at style zooms z with minzoom ≤ z < maxzoom.
    double minzoom = -std::numeric_limits<double>::infinity();
    double maxzoom = std::numeric_limits<double>::infinity();
    /// `visibility: none` makes this false.
    bool visible = true;
    /// Empty when the layer has no filter (every feature matches).
    StyleExpression filter;

    /// True when the layer is drawn at this style zoom.
    bool VisibleAt(double zoom) const { return visible && zoom >= minzoom && zoom < maxzoom; }
    /// True when the feature passes the filter.
    bool Matches(const StyleContext& c, const StyleFeature& f) const { return filter.IsEmpty() || filter.Test(c, &f); }
    /// The property's expression (never empty for a property of this layer type).
    const StyleExpression& Get(StyleProperty::Id id) const { return m_properties[id]; }
    /// True when the document set the property itself.
    bool Set(StyleProperty::Id id) const { return m_set[id]; }
    /// A property of the host's own (declared in StyleDocument::Options), or
    /// null when the layer does not set it.
    const StyleExpression* Custom(const std::string& name) const;

    void SetProperty(StyleProperty::Id id, StyleExpression e, bool fromDocument);
    void SetCustom(const std::string& name, StyleExpression e);

private:
    StyleExpression m_properties[StyleProperty::Count];
    bool m_set[StyleProperty::Count] = {};
    std::vector<std::pair<std::string, StyleExpression>> m_custom;
};

}  // namespace zqstyle
