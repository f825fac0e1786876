// Turns the JSON of a property value or filter into a StyleExpression.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZQ_Common/Style/StyleExpression.h"
#include "ZQ_Common/Style/StyleProperty.h"

namespace zqstyle {

/// Compiles, once at load time, the three forms a style writes values in:
/// constants, the `{"stops": …}` functions (zoom, property,
/// zoom-and-property; exponential, interval, categorical, identity) and expressions; and filters in both the legacy
/// form (`["==", "class", "park"]`, `$type`, `$id`, `in`, `!in`, `has`,
/// `none` …) and the expression form. Literal strings become colours where a
/// colour is expected, values of an enumerated property their enumerator,
/// and `{token}` text becomes a concatenation of the feature's properties.
/// Expressions are read by the operator table (StyleOperators.def): its
/// line gives an operator's numbers of arguments and how each is read; the
/// few with a shape of their own (match, case, step, interpolate, literal,
/// get, comparisons, format) have their reader in Operator().
///
/// Anything it cannot read (an unknown operator, a wrong type) adds one
/// warning naming `where` (the layer and property) and gives an empty
/// expression, so the caller uses the property's default. A filter that
/// cannot be read matches nothing: a layer is better left out than drawn
/// with every feature of its source layer.
class StyleCompiler {
public:
    StyleCompiler(const std::string& where, std::vector<std::string>& warnings);

    /// `values`: for kind Enum, the property's value set; its values are
    /// checked at load and carry their index (StyleValue::choice).
    StyleExpression Value(const nlohmann::json& value, StyleProperty::Kind kind,
                          const StyleProperty::Values* values = nullptr);
    StyleExpression Filter(const nlohmann::json& filter);

private:
    struct Failure {
        std::string message;
    };
    uint32_t Expression(const nlohmann::json& j, StyleProperty::Kind kind);
    /// The operators whose arguments are not a plain list (StyleOperator::Custom).
    uint32_t Operator(const StyleOperator& o, const nlohmann::json& j, StyleProperty::Kind kind);
    uint32_t LegacyFilter(const nlohmann::json& j);
    uint32_t FilterNode(const nlohmann::json& j);
    uint32_t Function(const nlohmann::json& j, StyleProperty::Kind kind);
    /// A function's stops of one input: `type` exponential (with `base`),
    /// interval or categorical.
    uint32_t Stops(const nlohmann::json& stops, const std::string& type, double base, uint32_t input,
                   StyleProperty::Kind kind);
    uint32_t Literal(const nlohmann::json& j, StyleProperty::Kind kind);
    uint32_t Tokens(const std::string& text);
    uint32_t Add(StyleOp op, const std::vector<uint32_t>& args);
    uint32_t AddKey(StyleOp op, const std::string& key);
    uint32_t AddValue(const StyleValue& v);
    uint32_t AddText(const std::string& s);
    StyleValue LiteralValue(const nlohmann::json& j, StyleProperty::Kind kind);
    [[noreturn]] void Fail(const std::string& message) const;
    StyleExpression Finish(uint32_t root);

    /// Expressions nested deeper than this are refused: compiling and
    /// evaluating recurse, and a document must not be able to exhaust the stack.
    static const int kMaxDepth = 128;
    struct Depth {
        explicit Depth(StyleCompiler& c);
        ~Depth() { --m_c.m_depth; }
        StyleCompiler& m_c;
    };
    int m_depth = 0;
    std::string m_where;
    std::vector<std::string>& m_warnings;
    std::shared_ptr<StyleExpression::Program> m_program;
    const StyleProperty::Values* m_values = nullptr;
};

}  // namespace zqstyle
