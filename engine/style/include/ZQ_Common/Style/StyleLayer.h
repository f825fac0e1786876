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
/// and how (its layout and paint properties, compiled). The typed reads
/// give a property's value in a context: the document's, or the property's
/// default (StyleProperties.def) when the document gives none, gives one
/// the engine cannot read, or gives one that evaluates to nothing or to
/// another type.
class ZQ_STYLE_API StyleLayer {
public:
    enum Type { Background, Fill, Line, Symbol, Circle, Raster, Other };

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
    /// The document's expression of the property; empty when it sets none
    /// (then the typed reads give the default).
    const StyleExpression& Get(StyleProperty::Id id) const { return m_properties[id]; }
    /// True when the document set the property itself.
    bool Set(StyleProperty::Id id) const { return !m_properties[id].IsEmpty(); }

    /// Typed reads. A property without a default reads 0, opaque black,
    /// false or "" where it has no value.
    double Number(StyleProperty::Id id, const StyleContext& c, const StyleFeature* f = nullptr) const;
    StyleColour Colour(StyleProperty::Id id, const StyleContext& c, const StyleFeature* f = nullptr) const;
    bool Boolean(StyleProperty::Id id, const StyleContext& c, const StyleFeature* f = nullptr) const;
    std::string Text(StyleProperty::Id id, const StyleContext& c, const StyleFeature* f = nullptr) const;
    /// Arrays and the rest: the value as evaluated, when it is an array for
    /// an array property or anything but null for the others; else the default.
    StyleValue Value(StyleProperty::Id id, const StyleContext& c, const StyleFeature* f = nullptr) const;
    /// An enumerated property's value as its C++ enum:
    /// `layer.Enum<StyleProperty::LineCap>(c)` is a StyleLineCap.
    template <StyleProperty::Id P>
    typename StyleEnumOf<P>::Type Enum(const StyleContext& c, const StyleFeature* f = nullptr) const {
        return static_cast<typename StyleEnumOf<P>::Type>(EnumIndex(P, c, f));
    }
    /// The same as the index in the property's value set.
    int EnumIndex(StyleProperty::Id id, const StyleContext& c, const StyleFeature* f = nullptr) const;
    /// A property of the host's own (declared in StyleDocument::Options), or
    /// null when the layer does not set it.
    const StyleExpression* Custom(const std::string& name) const;

    void SetProperty(StyleProperty::Id id, StyleExpression e);
    void SetCustom(const std::string& name, StyleExpression e);

private:
    StyleExpression m_properties[StyleProperty::Count];
    std::vector<std::pair<std::string, StyleExpression>> m_custom;
};

}  // namespace zqstyle
