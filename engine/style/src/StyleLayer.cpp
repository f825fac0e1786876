#include "ZQ_Common/Style/StyleLayer.h"

namespace zqstyle {

const StyleExpression* StyleLayer::Custom(const std::string& name) const {
    for (const auto& c : m_custom)
        if (c.first == name) return &c.second;
    return nullptr;
}

void StyleLayer::SetProperty(StyleProperty::Id id, StyleExpression e) { m_properties[id] = std::move(e); }

double StyleLayer::Number(StyleProperty::Id id, const StyleContext& c, const StyleFeature* f) const {
    return m_properties[id].Number(c, f, StyleProperty::Of(id).Default().number);
}

StyleColour StyleLayer::Colour(StyleProperty::Id id, const StyleContext& c, const StyleFeature* f) const {
    const StyleValue& d = StyleProperty::Of(id).Default();
    return m_properties[id].Colour(c, f, d.kind == StyleValue::Colour ? d.colour : StyleColour());
}

bool StyleLayer::Boolean(StyleProperty::Id id, const StyleContext& c, const StyleFeature* f) const {
    const StyleValue v = m_properties[id].Evaluate(c, f);
    return v.kind == StyleValue::Boolean ? v.boolean : StyleProperty::Of(id).Default().boolean;
}

std::string StyleLayer::Text(StyleProperty::Id id, const StyleContext& c, const StyleFeature* f) const {
    return m_properties[id].Text(c, f, StyleProperty::Of(id).Default().Text());
}

StyleValue StyleLayer::Value(StyleProperty::Id id, const StyleContext& c, const StyleFeature* f) const {
    const StyleProperty& p = StyleProperty::Of(id);
    const StyleValue v = m_properties[id].Evaluate(c, f);
    const bool array = p.kind == StyleProperty::NumberArray || p.kind == StyleProperty::TextArray;
    if (array ? v.kind == StyleValue::Array : !v.IsNull()) return v;
    return p.Default();
}

int StyleLayer::EnumIndex(StyleProperty::Id id, const StyleContext& c, const StyleFeature* f) const {
    const StyleProperty& p = StyleProperty::Of(id);
    const int fallback = p.Default().choice - 1;
    const StyleValue v = m_properties[id].Evaluate(c, f);
    if (v.kind != StyleValue::String || !p.values) return fallback;
    if (v.choice) return v.choice - 1;
    // Text made at evaluation (a feature's property, a concatenation): the
    // one case that looks the name up.
    const int index = p.values->Find(v.text, v.length);
    return index < 0 ? fallback : index;
}

void StyleLayer::SetCustom(const std::string& name, StyleExpression e) {
    for (auto& c : m_custom) {
        if (c.first == name) {
            c.second = std::move(e);
            return;
        }
    }
    m_custom.emplace_back(name, std::move(e));
}

}  // namespace zqstyle
