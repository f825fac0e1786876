// The layout and paint properties the engine knows.
#pragma once

#include <string>

#include "ZQ_Common/Style/StyleValue.h"
#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

/// Every property the engine reads, with its kind, whether it is a layout
/// or paint property, the layer types it belongs to and its default. A
/// property not in this table is reported once per layer, unless the host
/// declared it as one of its own (StyleDocument::Options::custom).
class ZQ_STYLE_API StyleProperty {
public:
    enum Id {
        BackgroundColor, BackgroundOpacity,
        FillColor, FillOpacity, FillOutlineColor, FillPattern, FillTranslate,
        LineColor, LineWidth, LineOpacity, LineDasharray, LineGapWidth, LineCap, LineJoin,
        SymbolPlacement, SymbolSpacing, SymbolSortKey,
        TextField, TextFont, TextSize, TextTransform, TextMaxWidth, TextLetterSpacing, TextAllowOverlap, TextOptional,
        TextIgnorePlacement, TextAnchor, TextOffset, TextPadding, TextColor, TextHaloColor, TextHaloWidth, TextOpacity,
        IconImage, IconSize, IconAllowOverlap, IconIgnorePlacement, IconOptional, IconOpacity,
        CircleRadius, CircleColor, CircleOpacity, CircleStrokeWidth, CircleStrokeColor,
        Visibility,
        Count
    };
    enum Kind { Colour, Number, Text, Enum, Boolean, NumberArray, TextArray, Formatted };
    enum Layers { Background = 1, Fill = 2, Line = 4, Symbol = 8, Circle = 16, AllLayers = 31 };

    const char* name;
    Kind kind;
    bool layout;
    int layers;
    /// The default as the style language writes it ("" for none).
    const char* fallback;

    static const StyleProperty& Of(Id id);
    /// The known property of that name, or null.
    static const StyleProperty* Find(const std::string& name, Id& id);
    /// True for properties the engine reads but that change nothing in its
    /// pictures (placement fine-tuning, pitch alignment, antialiasing
    /// switches): accepted without a warning.
    static bool Harmless(const std::string& name);
};

}  // namespace zqstyle
