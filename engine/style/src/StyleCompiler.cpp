#include "StyleCompiler.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace zqstyle {

using nlohmann::json;

namespace {

const char* KindName(StyleProperty::Kind k) {
    switch (k) {
        case StyleProperty::Colour: return "a colour";
        case StyleProperty::Number: return "a number";
        case StyleProperty::Text: return "a string";
        case StyleProperty::Enum: return "a string";
        case StyleProperty::Boolean: return "a boolean";
        case StyleProperty::NumberArray: return "an array of numbers";
        case StyleProperty::TextArray: return "an array of strings";
        case StyleProperty::Formatted: return "a string";
    }
    return "a value";
}

}  // namespace

StyleCompiler::StyleCompiler(const std::string& where, std::vector<std::string>& warnings)
    : m_where(where), m_warnings(warnings) {}

StyleCompiler::Depth::Depth(StyleCompiler& c) : m_c(c) {
    if (++m_c.m_depth > kMaxDepth) {
        --m_c.m_depth;
        m_c.Fail("expressions nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
}

void StyleCompiler::Fail(const std::string& message) const { throw Failure{message}; }

StyleExpression StyleCompiler::Finish(uint32_t root) {
    m_program->root = root;
    StyleExpression e(m_program);
    m_program.reset();
    return e;
}

StyleExpression StyleCompiler::Value(const json& value, StyleProperty::Kind kind, const StyleProperty::Values* values) {
    m_values = kind == StyleProperty::Enum ? values : nullptr;
    m_program = std::make_shared<StyleExpression::Program>();
    try {
        uint32_t root;
        if (value.is_object())
            root = Function(value, kind);
        else if (value.is_array() && !value.empty() && value[0].is_string() &&
                 (StyleOperator::Known(value[0].get<std::string>()) ||
                  (kind != StyleProperty::TextArray && kind != StyleProperty::NumberArray)))
            root = Expression(value, kind);
        else
            root = Literal(value, kind);
        return Finish(root);
    } catch (const Failure& f) {
        m_warnings.push_back(m_where + ": " + f.message + "; the default is used");
        m_program.reset();
        return StyleExpression();
    }
}

StyleExpression StyleCompiler::Filter(const json& filter) {
    m_program = std::make_shared<StyleExpression::Program>();
    try {
        return Finish(FilterNode(filter));
    } catch (const Failure& f) {
        m_warnings.push_back(m_where + ": " + f.message + "; the layer matches no feature");
        m_program = std::make_shared<StyleExpression::Program>();
        return Finish(AddValue(StyleValue::Of(false)));
    }
}

uint32_t StyleCompiler::Add(StyleOp op, const std::vector<uint32_t>& args) {
    StyleExpression::Program& p = *m_program;
    StyleExpression::Node n;
    n.op = op;
    n.first = static_cast<uint32_t>(p.args.size());
    n.count = static_cast<uint32_t>(args.size());
    for (uint32_t a : args) {
        p.args.push_back(a);
        n.zoom = n.zoom || p.nodes[a].zoom;
        n.feature = n.feature || p.nodes[a].feature;
    }
    const unsigned flags = StyleOperator::Of(op).flags;
    if (flags & StyleOperator::ReadsZoom) n.zoom = true;
    if (flags & StyleOperator::ReadsFeature) n.feature = true;
    if (flags & StyleOperator::MakesText) n.scratch = p.scratchSlots++;
    p.nodes.push_back(n);
    return static_cast<uint32_t>(p.nodes.size() - 1);
}

uint32_t StyleCompiler::AddKey(StyleOp op, const std::string& key) {
    StyleExpression::Program& p = *m_program;
    StyleExpression::Node n;
    n.op = op;
    n.feature = true;
    n.key = static_cast<uint32_t>(p.keys.size());
    p.keys.push_back(key);
    p.nodes.push_back(n);
    return static_cast<uint32_t>(p.nodes.size() - 1);
}

uint32_t StyleCompiler::AddValue(const StyleValue& v) {
    StyleExpression::Node n;
    n.value = v;
    m_program->nodes.push_back(n);
    return static_cast<uint32_t>(m_program->nodes.size() - 1);
}

uint32_t StyleCompiler::AddText(const std::string& s) {
    m_program->texts.push_back(s);
    const std::string& t = m_program->texts.back();
    return AddValue(StyleValue::Of(t.data(), t.size()));
}

StyleValue StyleCompiler::LiteralValue(const json& j, StyleProperty::Kind kind) {
    if (j.is_boolean()) return StyleValue::Of(j.get<bool>());
    if (j.is_number()) {
        const double d = j.get<double>();
        if (!std::isfinite(d)) Fail("a number out of range");
        return StyleValue::Of(d);
    }
    if (j.is_null()) return StyleValue();
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (kind == StyleProperty::Colour) {
            StyleColour c;
            if (!StyleColour::Parse(s, c)) Fail("'" + s + "' is no colour");
            return StyleValue::Of(c);
        }
        if (kind == StyleProperty::Enum && m_values) {
            // The value's index travels with it: reading it compares no text.
            const int index = m_values->Find(s.data(), s.size());
            if (index < 0) Fail("'" + s + "' is not one of " + m_values->List());
            StyleValue v = StyleValue::Of(m_values->names[index], s.size());
            v.choice = static_cast<unsigned char>(index + 1);
            return v;
        }
        m_program->texts.push_back(s);
        return StyleValue::Of(m_program->texts.back());
    }
    if (j.is_array()) {
        std::vector<StyleValue> items;
        for (const json& e : j) {
            if (e.is_array() || e.is_object()) Fail("nested arrays are not supported");
            items.push_back(LiteralValue(e, kind == StyleProperty::Colour ? StyleProperty::Text : kind));
        }
        m_program->arrays.push_back(std::move(items));
        const std::vector<StyleValue>& a = m_program->arrays.back();
        return StyleValue::OfArray(a.data(), a.size());
    }
    Fail("objects are not supported as values");
}

uint32_t StyleCompiler::Literal(const json& j, StyleProperty::Kind kind) {
    switch (kind) {
        case StyleProperty::Number:
            if (!j.is_number()) Fail("expected " + std::string(KindName(kind)) + ", got " + j.dump());
            break;
        case StyleProperty::Colour:
            if (!j.is_string()) Fail("expected a colour, got " + j.dump());
            break;
        case StyleProperty::Boolean:
            if (!j.is_boolean()) Fail("expected a boolean, got " + j.dump());
            break;
        case StyleProperty::Enum:
        case StyleProperty::Text:
            if (!j.is_string()) Fail("expected a string, got " + j.dump());
            break;
        case StyleProperty::Formatted:
            if (j.is_string()) return Tokens(j.get<std::string>());
            if (!j.is_number()) Fail("expected a string, got " + j.dump());
            break;
        case StyleProperty::NumberArray:
            if (!j.is_array()) Fail("expected an array of numbers, got " + j.dump());
            for (const json& e : j)
                if (!e.is_number()) Fail("expected an array of numbers, got " + j.dump());
            break;
        case StyleProperty::TextArray:
            if (!j.is_array()) Fail("expected an array of strings, got " + j.dump());
            for (const json& e : j)
                if (!e.is_string()) Fail("expected an array of strings, got " + j.dump());
            break;
    }
    return AddValue(LiteralValue(j, kind));
}

uint32_t StyleCompiler::Tokens(const std::string& text) {
    // "{name_en} ({ref})": literal runs and the named properties, joined.
    std::vector<uint32_t> parts;
    size_t at = 0;
    bool tokens = false;
    while (at < text.size()) {
        const size_t open = text.find('{', at);
        const size_t close = open == std::string::npos ? std::string::npos : text.find('}', open);
        if (close == std::string::npos) {
            parts.push_back(AddText(text.substr(at)));
            break;
        }
        if (open > at) parts.push_back(AddText(text.substr(at, open - at)));
        parts.push_back(Add(StyleOp::ToString, {AddKey(StyleOp::Get, text.substr(open + 1, close - open - 1))}));
        tokens = true;
        at = close + 1;
    }
    if (!tokens) return parts.empty() ? AddText("") : parts.front();
    return Add(StyleOp::Concat, parts);
}

uint32_t StyleCompiler::Function(const json& j, StyleProperty::Kind kind) {
    if (!j.contains("stops") || !j["stops"].is_array() || j["stops"].empty()) {
        if (j.value("type", "") == "identity" && j.contains("property") && j["property"].is_string()) {
            // The feature's value itself; where it is missing, or no colour
            // where a colour is expected, the function's default.
            const uint32_t value = AddKey(StyleOp::Get, j["property"].get<std::string>());
            const bool fallback = j.contains("default") && !j["default"].is_null();
            if (kind == StyleProperty::Colour)
                return fallback ? Add(StyleOp::ToColour, {value, Literal(j["default"], kind)})
                                : Add(StyleOp::ToColour, {value});
            return fallback ? Add(StyleOp::Coalesce, {value, Literal(j["default"], kind)}) : value;
        }
        Fail("a function without stops");
    }
    const json& stops = j["stops"];
    const bool interpolatable = kind == StyleProperty::Number || kind == StyleProperty::Colour;
    std::string type = j.value("type", interpolatable ? "exponential" : "interval");
    if (type != "exponential" && type != "interval" && type != "categorical")
        Fail("unknown function type '" + type + "'");
    if (type == "exponential" && !interpolatable) type = "interval";
    double base = 1;
    if (j.contains("base")) {
        if (!j["base"].is_number()) Fail("a function's base is no number");
        base = j["base"].get<double>();
        if (!(base > 0) || !std::isfinite(base)) Fail("a function's base must be above 0");
    }
    if (j.contains("property") && !j["property"].is_string()) Fail("a function's property is no string");
    const std::string property = j.value("property", "");
    bool composite = false;
    for (const json& s : stops) {
        if (!s.is_array() || s.size() != 2) Fail("a function stop is not a [input, output] pair");
        if (&s != &stops[0] && s[0].is_object() != composite)
            Fail("a function mixes zoom-and-property stops with others");
        composite = s[0].is_object();
    }
    // A feature without the property, or with a value the function cannot
    // read, gets the function's `default`, else the property's.
    const auto withDefault = [&](uint32_t node) {
        if (!j.contains("default") || j["default"].is_null()) return node;
        return Add(StyleOp::Coalesce, {node, Literal(j["default"], kind)});
    };
    if (!composite) {
        if (j.contains("property")) return withDefault(Stops(stops, type, base, AddKey(StyleOp::Get, property), kind));
        return Stops(stops, type, base, Add(StyleOp::Zoom, {}), kind);
    }
    // Zoom and property: the stops of each zoom make a function of the
    // property (of the function's type and base), and the zoom chooses
    // between them: linear where the outputs interpolate, else in steps.
    if (!j.contains("property")) Fail("a zoom-and-property function needs a property");
    std::vector<std::pair<double, json>> zooms;
    for (const json& s : stops) {
        const json& in = s[0];
        if (!in.contains("zoom") || !in["zoom"].is_number() || !in.contains("value"))
            Fail("a zoom-and-property stop needs a zoom and a value");
        const double z = in["zoom"].get<double>();
        if (zooms.empty() || zooms.back().first != z) {
            if (!zooms.empty() && !(z > zooms.back().first)) Fail("function stops are not in ascending order");
            zooms.emplace_back(z, json::array());
        }
        zooms.back().second.push_back(json::array({in["value"], s[1]}));
    }
    std::vector<uint32_t> args{Add(StyleOp::Zoom, {})};
    for (size_t k = 0; k < zooms.size(); ++k) {
        if (!interpolatable && k == 0) {
            args.push_back(withDefault(Stops(zooms[k].second, type, base, AddKey(StyleOp::Get, property), kind)));
            continue;
        }
        args.push_back(AddValue(StyleValue::Of(zooms[k].first)));
        args.push_back(withDefault(Stops(zooms[k].second, type, base, AddKey(StyleOp::Get, property), kind)));
    }
    return Add(interpolatable ? StyleOp::Interpolate : StyleOp::Step, args);
}

uint32_t StyleCompiler::Stops(const json& stops, const std::string& type, double base, uint32_t input,
                              StyleProperty::Kind kind) {
    if (type == "categorical") {
        std::vector<uint32_t> args{input};
        for (const json& s : stops) {
            if (!s[0].is_string() && !s[0].is_number() && !s[0].is_boolean())
                Fail("a categorical stop's input must be a number, a string or a boolean");
            args.push_back(AddValue(LiteralValue(s[0], StyleProperty::Text)));
            args.push_back(Literal(s[1], kind));
        }
        args.push_back(AddValue(StyleValue()));
        return Add(StyleOp::Match, args);
    }
    std::vector<uint32_t> args{input};
    double last = -INFINITY;
    for (size_t k = 0; k < stops.size(); ++k) {
        if (!stops[k][0].is_number()) Fail("a function stop's input is no number");
        const double at = stops[k][0].get<double>();
        if (!(at >= last)) Fail("function stops are not in ascending order");
        last = at;
        if (type == "interval" && k == 0) {
            args.push_back(Literal(stops[k][1], kind));
            continue;
        }
        args.push_back(AddValue(StyleValue::Of(at)));
        args.push_back(Literal(stops[k][1], kind));
    }
    const uint32_t node = Add(type == "interval" ? StyleOp::Step : StyleOp::Interpolate, args);
    m_program->nodes[node].base = base;
    return node;
}

uint32_t StyleCompiler::FilterNode(const json& j) {
    if (j.is_boolean()) return AddValue(StyleValue::Of(j.get<bool>()));
    if (!j.is_array() || j.empty() || !j[0].is_string()) Fail("a filter is no array with an operator: " + j.dump());
    const std::string op = j[0].get<std::string>();
    // The legacy form names a property by a string and compares with plain
    // values; an expression argument anywhere makes it the expression form
    // (["in", "ee", ["get", "class"]] is a substring test).
    bool legacyKey = j.size() >= 2 && j[1].is_string();
    for (size_t k = 2; k < j.size(); ++k)
        if (j[k].is_array() || j[k].is_object()) legacyKey = false;
    if ((op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=" || op == "in" || op == "!in" ||
         op == "has" || op == "!has") &&
        (legacyKey || op == "!in" || op == "!has"))
        return LegacyFilter(j);
    return Expression(j, StyleProperty::Boolean);
}

uint32_t StyleCompiler::LegacyFilter(const json& j) {
    const std::string op = j[0].get<std::string>();
    if (j.size() < 2 || !j[1].is_string()) Fail("filter '" + op + "' needs a property name");
    const std::string key = j[1].get<std::string>();
    auto subject = [&]() -> uint32_t {
        if (key == "$type") return Add(StyleOp::GeometryType, {});
        if (key == "$id") return Add(StyleOp::Id, {});
        return AddKey(StyleOp::Get, key);
    };
    if (op == "has" || op == "!has") {
        if (j.size() != 2) Fail("filter '" + op + "' takes one property name");
        uint32_t n;
        if (key == "$type")
            n = AddValue(StyleValue::Of(true));
        else if (key == "$id")
            n = Add(StyleOp::Not, {Add(StyleOp::Equal, {Add(StyleOp::Id, {}), AddValue(StyleValue())})});
        else
            n = AddKey(StyleOp::Has, key);
        return op == "has" ? n : Add(StyleOp::Not, {n});
    }
    if (op == "in" || op == "!in") {
        std::vector<uint32_t> args{subject()};
        for (size_t k = 2; k < j.size(); ++k) {
            if (j[k].is_array() || j[k].is_object()) Fail("filter '" + op + "' takes plain values");
            args.push_back(AddValue(LiteralValue(j[k], StyleProperty::Text)));
        }
        const uint32_t n = Add(StyleOp::InList, args);
        return op == "in" ? n : Add(StyleOp::Not, {n});
    }
    if (j.size() != 3) Fail("filter '" + op + "' takes a property name and one value");
    if (j[2].is_array() || j[2].is_object()) Fail("filter '" + op + "' takes a plain value");
    const uint32_t value = AddValue(LiteralValue(j[2], StyleProperty::Text));
    // A missing property is unequal to everything: "!=" is true for it.
    return Add(StyleOperator::Find(op)->op, {subject(), value});
}

uint32_t StyleCompiler::Expression(const json& j, StyleProperty::Kind kind) {
    const Depth depth(*this);
    if (!j.is_array()) {
        if (j.is_object()) Fail("an object where an expression was expected");
        return AddValue(LiteralValue(j, kind));
    }
    if (j.empty() || !j[0].is_string()) {
        // A bare array of values: a literal (text-font lists, dash arrays).
        return AddValue(LiteralValue(j, kind));
    }
    const std::string name = j[0].get<std::string>();
    const StyleOperator* o = StyleOperator::Find(name);
    if (!o) {
        if (StyleOperator::Known(name)) Fail("unsupported operator '" + name + "'");
        // Not an operator: an array literal such as ["Open Sans Regular"]
        // where an array is expected, else a mistake.
        if (kind != StyleProperty::TextArray && kind != StyleProperty::NumberArray)
            Fail("unknown operator '" + name + "'");
        return AddValue(LiteralValue(j, kind));
    }
    if (o->arguments == StyleOperator::Custom) return Operator(*o, j, kind);
    const uint32_t n = static_cast<uint32_t>(j.size() - 1);
    if (n < o->min || n > o->max) Fail("'" + name + "' " + o->Arity() + ", got " + std::to_string(n));
    std::vector<uint32_t> args;
    for (uint32_t k = 1; k <= n; ++k) {
        switch (o->arguments) {
            case StyleOperator::Values: args.push_back(Expression(j[k], StyleProperty::Text)); break;
            case StyleOperator::Outputs: args.push_back(Expression(j[k], kind)); break;
            case StyleOperator::Numbers: args.push_back(Expression(j[k], StyleProperty::Number)); break;
            case StyleOperator::Conditions: args.push_back(FilterNode(j[k])); break;
            case StyleOperator::Custom: break;
        }
    }
    return Add(o->op, args);
}

uint32_t StyleCompiler::Operator(const StyleOperator& o, const json& j, StyleProperty::Kind kind) {
    const std::string op = o.name;
    const size_t n = j.size() - 1;
    // match, case, step and interpolate say what they need themselves.
    const bool shaped =
        o.op == StyleOp::Match || o.op == StyleOp::Case || o.op == StyleOp::Step || o.op == StyleOp::Interpolate;
    const bool comparison = o.op == StyleOp::Equal || o.op == StyleOp::NotEqual || o.op == StyleOp::Less ||
                            o.op == StyleOp::LessEqual || o.op == StyleOp::Greater || o.op == StyleOp::GreaterEqual;
    if (comparison && n == 3) Fail("'" + op + "' with a collator is not supported");
    if (!shaped && (n < o.min || n > o.max)) Fail("'" + op + "' " + o.Arity() + ", got " + std::to_string(n));
    auto any = [&](size_t k) { return Expression(j[k], StyleProperty::Text); };
    auto typed = [&](size_t k) { return Expression(j[k], kind); };
    auto numeric = [&](size_t k) { return Expression(j[k], StyleProperty::Number); };
    auto boolean = [&](size_t k) { return FilterNode(j[k]); };
    // The stop and output pairs of 'step' and 'interpolate' (from j[3] on):
    // literal stops in ascending order, each followed by its output.
    const auto StopPairs = [&](const char* aStop, const char* stops, std::vector<uint32_t>& args) {
        double last = -INFINITY;
        for (size_t k = 3; k + 1 <= n; k += 2) {
            if (!j[k].is_number()) Fail(std::string(aStop) + " must be a literal number");
            const double at = j[k].get<double>();
            if (!(at > last)) Fail(std::string(stops) + " are not in ascending order");
            last = at;
            args.push_back(AddValue(StyleValue::Of(at)));
            args.push_back(typed(k + 1));
        }
    };

    switch (o.op) {
        case StyleOp::Literal: return AddValue(LiteralValue(j[1], kind));
        case StyleOp::Get:
        case StyleOp::Has:
            if (!j[1].is_string()) Fail("'" + op + "' with an object argument or a computed key is not supported");
            return AddKey(o.op, j[1].get<std::string>());
        case StyleOp::Equal:
        case StyleOp::NotEqual:
        case StyleOp::Less:
        case StyleOp::LessEqual:
        case StyleOp::Greater:
        case StyleOp::GreaterEqual: return Add(o.op, {any(1), any(2)});
        case StyleOp::Match: {
            if (n < o.min || n % 2 != 0) Fail("'match' needs an input, label and output pairs and a fallback");
            std::vector<uint32_t> args{any(1)};
            for (size_t k = 2; k + 1 <= n - 1; k += 2) {
                const json& label = j[k];
                if (label.is_object() || (label.is_array() && label.empty()))
                    Fail("a 'match' label must be a number, a string or an array of them");
                if (label.is_array())
                    for (const json& e : label)
                        if (!e.is_string() && !e.is_number()) Fail("a 'match' label must be a number or a string");
                args.push_back(AddValue(LiteralValue(label, StyleProperty::Text)));
                args.push_back(typed(k + 1));
            }
            args.push_back(typed(n));
            return Add(StyleOp::Match, args);
        }
        case StyleOp::Case: {
            if (n < o.min || n % 2 != 1) Fail("'case' needs condition and output pairs and a fallback");
            std::vector<uint32_t> args;
            for (size_t k = 1; k < n; k += 2) {
                args.push_back(boolean(k));
                args.push_back(typed(k + 1));
            }
            args.push_back(typed(n));
            return Add(StyleOp::Case, args);
        }
        case StyleOp::Format: {
            // Formatted text: the text parts joined; their style overrides are not read.
            std::vector<uint32_t> args;
            for (size_t k = 1; k <= n; ++k)
                if (!j[k].is_object()) args.push_back(any(k));
            if (args.empty()) Fail("'format' without text");
            m_warnings.push_back(m_where + ": 'format' options are not supported; the text is drawn plain");
            return Add(StyleOp::Format, args);
        }
        case StyleOp::Step: {
            if (n < o.min || n % 2 != 0) Fail("'step' needs an input, an output and stop and output pairs");
            std::vector<uint32_t> args{numeric(1), typed(2)};
            StopPairs("a 'step' stop", "'step' stops", args);
            return Add(StyleOp::Step, args);
        }
        case StyleOp::Interpolate: {
            if (n < o.min || n % 2 != 0) Fail("'interpolate' needs a type, an input and stop and output pairs");
            const json& t = j[1];
            double base = 1;
            if (!t.is_array() || t.empty() || !t[0].is_string())
                Fail("'interpolate' needs a type such as [\"linear\"]");
            const std::string type = t[0].get<std::string>();
            if (type == "exponential") {
                if (t.size() != 2 || !t[1].is_number()) Fail("[\"exponential\", base] needs a base");
                base = t[1].get<double>();
                if (!(base > 0) || !std::isfinite(base)) Fail("an exponential base must be above 0");
            } else if (type == "cubic-bezier") {
                m_warnings.push_back(m_where + ": 'cubic-bezier' interpolation is drawn linear");
            } else if (type != "linear") {
                Fail("unknown interpolation type '" + type + "'");
            }
            std::vector<uint32_t> args{numeric(2)};
            StopPairs("an 'interpolate' stop", "'interpolate' stops", args);
            const uint32_t node = Add(StyleOp::Interpolate, args);
            m_program->nodes[node].base = base;
            return node;
        }
        default: break;
    }
    Fail("'" + op + "' has no reader");
}

}  // namespace zqstyle
