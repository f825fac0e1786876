// The layout and paint properties the engine knows.
#pragma once

#include <cstddef>
#include <string>

#include "ZQ_Common/Style/StyleValue.h"
#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

// The value sets of the enumerated properties as C++ enums (StyleLineCap,
// StyleAnchor, …), from StyleProperties.def.
#define ZQ_STYLE_VALUE(enumerator, name) enumerator,
#define ZQ_STYLE_VALUES(set, values) enum class Style##set : unsigned char{values};
#include "ZQ_Common/Style/StyleProperties.def"
#undef ZQ_STYLE_VALUE

/// Every property the engine reads, with its kind, whether it is a layout
/// or paint property, the layer types it belongs to, its default and what
/// its value may depend on: one line each in StyleProperties.def. A
/// property not in that table is reported once per layer, unless the host
/// declared it as one of its own (StyleDocument::Options::custom).
class ZQ_STYLE_API StyleProperty {
public:
    enum Id {
#define ZQ_STYLE_PROPERTY(id, ...) id,
#include "ZQ_Common/Style/StyleProperties.def"
        Count
    };
    enum Kind { Colour, Number, Text, Enum, Boolean, NumberArray, TextArray, Formatted };
    enum Layers { Background = 1, Fill = 2, Line = 4, Symbol = 8, Circle = 16, Raster = 32, AllLayers = 63 };
    enum Section { Layout, Paint };
    /// What a value may read, as the style specification says: zoom and
    /// feature, the zoom only, or nothing (a plain value).
    enum Expressions { DataDriven, DataConstant, Constant };

    /// The names of an enumerated property's values, in the order of its
    /// C++ enum.
    struct Values {
        const char* const* names;
        int count;
        /// The index of the name, or -1.
        int Find(const char* text, size_t length) const;
        /// "a, b, c", for messages.
        std::string List() const;
    };

    Id id;
    const char* name;
    Section section;
    int layers;
    Kind kind;
    /// Kind Enum: the value set, else null.
    const Values* values;
    /// The default as the style language writes it ("" for none).
    const char* fallback;
    Expressions expressions;

    /// The default as a value: Null for none; an enumerated default carries
    /// its index (StyleValue::choice).
    const StyleValue& Default() const;

    static const StyleProperty& Of(Id id);
    /// The known property of that name, or null.
    static const StyleProperty* Find(const std::string& name, Id& id);
    /// True for properties the engine accepts without a warning but does
    /// not read (StyleProperties.def, ZQ_STYLE_IGNORED).
    static bool Harmless(const std::string& name);

private:
    static const StyleProperty kTable[Count];
};

/// The C++ enum of an enumerated property (StyleEnumOf<StyleProperty::LineCap>::Type
/// is StyleLineCap), for StyleLayer::Enum.
template <StyleProperty::Id>
struct StyleEnumOf;
#define ZQ_STYLE_ENUM_OF_Colour(id, set)
#define ZQ_STYLE_ENUM_OF_Number(id, set)
#define ZQ_STYLE_ENUM_OF_Text(id, set)
#define ZQ_STYLE_ENUM_OF_Boolean(id, set)
#define ZQ_STYLE_ENUM_OF_NumberArray(id, set)
#define ZQ_STYLE_ENUM_OF_TextArray(id, set)
#define ZQ_STYLE_ENUM_OF_Formatted(id, set)
#define ZQ_STYLE_ENUM_OF_Enum(id, set)    \
  template <>                             \
  struct StyleEnumOf<StyleProperty::id> { \
    using Type = Style##set;              \
  };
#define ZQ_STYLE_PROPERTY(id, name, section, layers, kind, set, ...) ZQ_STYLE_ENUM_OF_##kind(id, set)
#include "ZQ_Common/Style/StyleProperties.def"
#undef ZQ_STYLE_ENUM_OF_Colour
#undef ZQ_STYLE_ENUM_OF_Number
#undef ZQ_STYLE_ENUM_OF_Text
#undef ZQ_STYLE_ENUM_OF_Boolean
#undef ZQ_STYLE_ENUM_OF_NumberArray
#undef ZQ_STYLE_ENUM_OF_TextArray
#undef ZQ_STYLE_ENUM_OF_Formatted
#undef ZQ_STYLE_ENUM_OF_Enum

}  // namespace zqstyle
