#include "ZQ_Common/Style/StyleLayer.h"

namespace zqstyle {

const StyleExpression* StyleLayer::Custom(const std::string& name) const {
    for (const auto& c : m_custom)
        if (c.first == name) return &c.second;
    return nullptr;
}

void StyleLayer::SetProperty(StyleProperty::Id id, StyleExpression e, bool fromDocument) {
    m_properties[id] = std::move(e);
    m_set[id] = fromDocument;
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
