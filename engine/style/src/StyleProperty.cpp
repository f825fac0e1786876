#include "ZQ_Common/Style/StyleProperty.h"

namespace zqstyle {

namespace {

const StyleProperty kTable[StyleProperty::Count] = {
    {"background-color", StyleProperty::Colour, false, StyleProperty::Background, "#000000"},
    {"background-opacity", StyleProperty::Number, false, StyleProperty::Background, "1"},
    {"fill-color", StyleProperty::Colour, false, StyleProperty::Fill, "#000000"},
    {"fill-opacity", StyleProperty::Number, false, StyleProperty::Fill, "1"},
    {"fill-outline-color", StyleProperty::Colour, false, StyleProperty::Fill, ""},
    {"fill-pattern", StyleProperty::Formatted, false, StyleProperty::Fill, ""},
    {"fill-translate", StyleProperty::NumberArray, false, StyleProperty::Fill, ""},
    {"line-color", StyleProperty::Colour, false, StyleProperty::Line, "#000000"},
    {"line-width", StyleProperty::Number, false, StyleProperty::Line, "1"},
    {"line-opacity", StyleProperty::Number, false, StyleProperty::Line, "1"},
    {"line-dasharray", StyleProperty::NumberArray, false, StyleProperty::Line, ""},
    {"line-gap-width", StyleProperty::Number, false, StyleProperty::Line, "0"},
    {"line-cap", StyleProperty::Enum, true, StyleProperty::Line, "butt"},
    {"line-join", StyleProperty::Enum, true, StyleProperty::Line, "miter"},
    {"symbol-placement", StyleProperty::Enum, true, StyleProperty::Symbol, "point"},
    {"symbol-spacing", StyleProperty::Number, true, StyleProperty::Symbol, "250"},
    {"symbol-sort-key", StyleProperty::Number, true, StyleProperty::Symbol, ""},
    {"text-field", StyleProperty::Formatted, true, StyleProperty::Symbol, ""},
    {"text-font", StyleProperty::TextArray, true, StyleProperty::Symbol, ""},
    {"text-size", StyleProperty::Number, true, StyleProperty::Symbol, "16"},
    {"text-transform", StyleProperty::Enum, true, StyleProperty::Symbol, "none"},
    {"text-max-width", StyleProperty::Number, true, StyleProperty::Symbol, "10"},
    {"text-letter-spacing", StyleProperty::Number, true, StyleProperty::Symbol, "0"},
    {"text-allow-overlap", StyleProperty::Boolean, true, StyleProperty::Symbol, "false"},
    {"text-optional", StyleProperty::Boolean, true, StyleProperty::Symbol, "false"},
    {"text-ignore-placement", StyleProperty::Boolean, true, StyleProperty::Symbol, "false"},
    {"text-anchor", StyleProperty::Enum, true, StyleProperty::Symbol, "center"},
    {"text-offset", StyleProperty::NumberArray, true, StyleProperty::Symbol, ""},
    {"text-padding", StyleProperty::Number, true, StyleProperty::Symbol, "2"},
    {"text-color", StyleProperty::Colour, false, StyleProperty::Symbol, "#000000"},
    {"text-halo-color", StyleProperty::Colour, false, StyleProperty::Symbol, "rgba(0,0,0,0)"},
    {"text-halo-width", StyleProperty::Number, false, StyleProperty::Symbol, "0"},
    {"text-opacity", StyleProperty::Number, false, StyleProperty::Symbol, "1"},
    {"icon-image", StyleProperty::Formatted, true, StyleProperty::Symbol, ""},
    {"icon-size", StyleProperty::Number, true, StyleProperty::Symbol, "1"},
    {"icon-allow-overlap", StyleProperty::Boolean, true, StyleProperty::Symbol, "false"},
    {"icon-ignore-placement", StyleProperty::Boolean, true, StyleProperty::Symbol, "false"},
    {"icon-optional", StyleProperty::Boolean, true, StyleProperty::Symbol, "false"},
    {"icon-opacity", StyleProperty::Number, false, StyleProperty::Symbol, "1"},
    {"circle-radius", StyleProperty::Number, false, StyleProperty::Circle, "5"},
    {"circle-color", StyleProperty::Colour, false, StyleProperty::Circle, "#000000"},
    {"circle-opacity", StyleProperty::Number, false, StyleProperty::Circle, "1"},
    {"circle-stroke-width", StyleProperty::Number, false, StyleProperty::Circle, "0"},
    {"circle-stroke-color", StyleProperty::Colour, false, StyleProperty::Circle, "#000000"},
    {"visibility", StyleProperty::Enum, true, StyleProperty::AllLayers, "visible"},
};

const char* const kHarmless[] = {
    "fill-antialias", "fill-translate-anchor", "line-miter-limit", "line-round-limit", "symbol-avoid-edges", "text-justify",
    "text-line-height", "text-max-angle", "text-pitch-alignment", "text-rotation-alignment",
    "text-keep-upright", "icon-padding", "icon-rotation-alignment", "icon-pitch-alignment", "icon-keep-upright",
    "text-halo-blur", "circle-pitch-scale", "circle-pitch-alignment", "symbol-z-order",
};

}  // namespace

const StyleProperty& StyleProperty::Of(Id id) { return kTable[id]; }

const StyleProperty* StyleProperty::Find(const std::string& name, Id& id) {
    for (int k = 0; k < Count; ++k) {
        if (name == kTable[k].name) {
            id = static_cast<Id>(k);
            return &kTable[k];
        }
    }
    return nullptr;
}

bool StyleProperty::Harmless(const std::string& name) {
    for (const char* h : kHarmless)
        if (name == h) return true;
    return false;
}

}  // namespace zqstyle
