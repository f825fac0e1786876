/*
 * Parses the whole JSON text into a tree of values by recursive descent, then looks in that tree
 * for one line and copies its positions out as points. The parser moves a single index forward,
 * and a successful parsing method leaves it just past what it read. The first failure records a
 * message with its place and travels back through the callers as false. Syntax and content
 * problems reach the caller through the same string, together with an empty list.
 */
#include "GeoJsonRoute.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

namespace zqmap {

using ZQ_Common::CZQPointDouble;

namespace {

/// A parsed JSON value; only what finding the line needs is kept (strings
/// without their escapes decoded beyond what comparing member names needs).
struct Value {
    // Null is the default, which is why the parser's null branch sets no kind.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    double number = 0;
    std::string text;
    std::vector<Value> items;
    std::map<std::string, Value> members;

    // Gives null both for an absent name and for a value that is not an object, so callers can ask
    // without checking the kind first.
    const Value* Member(const std::string& name) const {
        auto it = members.find(name);
        return kind == Object && it != members.end() ? &it->second : nullptr;
    }
};

// Keeps a reference to the text, which must outlive the parser. One parser reads one document,
// since the index is not reset.
class Parser {
public:
    explicit Parser(const std::string& s) : m_s(s) {}

    bool Document(Value& v) {
        if (!Parse(v, 0)) return false;
        // Trailing blanks are allowed; anything else after the top value, such as a second object,
        // is an error.
        Space();
        if (m_i != m_s.size()) return Fail("unexpected text after the JSON document");
        return true;
    }
    const std::string& Problem() const { return m_problem; }

private:
    // Bounds the recursion and so the stack used. The top value has depth 0: a value inside 64
    // containers is still read, one inside 65 is refused.
    static const int kMaxDepth = 64;

    bool Fail(const std::string& what) {
        size_t line = 1, column = 1;
        for (size_t k = 0; k < m_i && k < m_s.size(); ++k) {
            if (m_s[k] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::ostringstream s;
        s << "not valid JSON at line " << line << ", column " << column << ": " << what;
        m_problem = s.str();
        return false;
    }
    void Space() {
        while (m_i < m_s.size() && (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\n' || m_s[m_i] == '\r')) ++m_i;
    }
    bool Literal(const char* word) {
        const std::string w(word);
        // Compares only the word's length, so "truex" passes here and the x is refused by whoever
        // reads on.
        if (m_s.compare(m_i, w.size(), w) != 0) return Fail("unknown word");
        m_i += w.size();
        return true;
    }
    bool Parse(Value& v, int depth) {
        if (depth > kMaxDepth) return Fail("nested more than 64 deep");
        Space();
        if (m_i >= m_s.size()) return Fail("the document ends early");
        const char c = m_s[m_i];
        if (c == '{') return ParseObject(v, depth);
        if (c == '[') return ParseArray(v, depth);
        if (c == '"') {
            v.kind = Value::String;
            return ParseString(v.text);
        }
        if (c == 't') {
            v.kind = Value::Bool;
            return Literal("true");
        }
        if (c == 'f') {
            v.kind = Value::Bool;
            return Literal("false");
        }
        if (c == 'n') return Literal("null");
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(v);
        return Fail(std::string("unexpected character '") + c + "'");
    }
    // Measures the number by hand before converting it, because strtod would also accept forms
    // such as 0x10 or inf. Here 0x10 ends after the 0, and the x then fails in the caller.
    bool ParseNumber(Value& v) {
        const size_t start = m_i;
        if (m_s[m_i] == '-') ++m_i;
        // Moves past a run of digits and tells whether there was at least one, so "-", "1." and
        // "1e" are refused.
        auto digits = [&]() {
            const size_t from = m_i;
            while (m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9') ++m_i;
            return m_i > from;
        };
        if (!digits()) return Fail("a number needs digits");
        if (m_i < m_s.size() && m_s[m_i] == '.') {
            ++m_i;
            if (!digits()) return Fail("a number needs digits after the point");
        }
        if (m_i < m_s.size() && (m_s[m_i] == 'e' || m_s[m_i] == 'E')) {
            ++m_i;
            if (m_i < m_s.size() && (m_s[m_i] == '+' || m_s[m_i] == '-')) ++m_i;
            if (!digits()) return Fail("a number needs digits in its exponent");
        }
        v.kind = Value::Number;
        errno = 0;
        v.number = std::strtod(m_s.substr(start, m_i - start).c_str(), nullptr);
        // A number such as 1e999 overflows to infinity in strtod and is caught here.
        if (!std::isfinite(v.number)) return Fail("the number is too large");
        return true;
    }
    // Expects m_i on the opening quote and appends to out. Bytes from 0x80 up are copied
    // unchanged, so UTF-8 text passes through.
    bool ParseString(std::string& out) {
        ++m_i;  // the opening quote
        while (m_i < m_s.size()) {
            // Unsigned, since a negative char from UTF-8 text would otherwise count as a control
            // character below.
            const unsigned char c = static_cast<unsigned char>(m_s[m_i]);
            if (c == '"') {
                ++m_i;
                return true;
            }
            if (c < 0x20) return Fail("a control character inside a string");
            if (c == '\\') {
                // A backslash as the last character leaves the loop and is reported as an unclosed
                // string.
                if (++m_i >= m_s.size()) break;
                const char e = m_s[m_i];
                if (e == 'u') {
                    for (int k = 1; k <= 4; ++k)
                        if (m_i + k >= m_s.size() || !std::isxdigit(static_cast<unsigned char>(m_s[m_i + k])))
                            return Fail("\\u needs four hexadecimal digits");
                    // Stops on the last hexadecimal digit; the shared increment below steps over
                    // it. One '?' stands in for the whole escape.
                    m_i += 4;
                    out += '?';
                } else if (std::string("\"\\/bfnrt").find(e) != std::string::npos) {
                    // Keeps the character after the backslash as it is: an escaped quote gives a
                    // quote, and \n gives the letter n.
                    out += e;
                } else {
                    return Fail(std::string("unknown escape '\\") + e + "'");
                }
                ++m_i;
                continue;
            }
            out += static_cast<char>(c);
            ++m_i;
        }
        return Fail("a string is not closed");
    }
    bool ParseArray(Value& v, int depth) {
        v.kind = Value::Array;
        ++m_i;
        Space();
        // The empty array is handled before the loop because the loop demands a value after each
        // comma: "[1,]" fails at the bracket.
        if (m_i < m_s.size() && m_s[m_i] == ']') {
            ++m_i;
            return true;
        }
        for (;;) {
            v.items.emplace_back();
            // Parsed in place. The reference stays valid because the nested call adds to the new
            // element's own items, not to this vector.
            if (!Parse(v.items.back(), depth + 1)) return false;
            Space();
            if (m_i >= m_s.size()) return Fail("an array is not closed");
            if (m_s[m_i] == ']') {
                ++m_i;
                return true;
            }
            if (m_s[m_i] != ',') return Fail("expected ',' or ']' in an array");
            ++m_i;
        }
    }
    bool ParseObject(Value& v, int depth) {
        v.kind = Value::Object;
        ++m_i;
        Space();
        if (m_i < m_s.size() && m_s[m_i] == '}') {
            ++m_i;
            return true;
        }
        for (;;) {
            Space();
            if (m_i >= m_s.size() || m_s[m_i] != '"') return Fail("expected a member name in quotes");
            std::string name;
            if (!ParseString(name)) return false;
            Space();
            if (m_i >= m_s.size() || m_s[m_i] != ':') return Fail("expected ':' after a member name");
            ++m_i;
            Value member;
            if (!Parse(member, depth + 1)) return false;
            // When a name is repeated, the last value replaces the earlier one.
            v.members[name] = std::move(member);
            Space();
            if (m_i >= m_s.size()) return Fail("an object is not closed");
            if (m_s[m_i] == '}') {
                ++m_i;
                return true;
            }
            if (m_s[m_i] != ',') return Fail("expected ',' or '}' in an object");
            ++m_i;
        }
    }

    const std::string& m_s;
    size_t m_i = 0;
    std::string m_problem;
};

std::string TypeOf(const Value& v) {
    const Value* type = v.Member("type");
    // A type that is absent or not a string becomes empty text, which matches none of the names
    // compared with it.
    return type && type->kind == Value::String ? type->text : "";
}

/// The LineString geometry of a geometry or Feature object, or null.
const Value* LineOf(const Value& v) {
    const std::string type = TypeOf(v);
    if (type == "LineString") return &v;
    if (type == "Feature") {
        // A geometry of null is found as a member but has no type, so such a feature is passed
        // over.
        const Value* g = v.Member("geometry");
        if (g && TypeOf(*g) == "LineString") return g;
    }
    return nullptr;
}

}  // namespace

std::vector<CZQPointDouble> GeoJsonRoute::Parse(const std::string& text, std::string& problem) {
    Value doc;
    Parser parser(text);
    if (!parser.Document(doc)) {
        problem = parser.Problem();
        return {};
    }
    if (doc.kind != Value::Object) {
        problem = "the GeoJSON document is not an object";
        return {};
    }
    const std::string type = TypeOf(doc);
    // Points into doc, which therefore has to live until the coordinates are copied.
    const Value* line = LineOf(doc);
    if (!line && type == "FeatureCollection") {
        const Value* features = doc.Member("features");
        if (!features || features->kind != Value::Array) {
            problem = "the FeatureCollection has no \"features\" array";
            return {};
        }
        for (const Value& f : features->items)
            if ((line = LineOf(f)) != nullptr) break;
        if (!line) {
            problem = "the FeatureCollection holds no LineString feature";
            return {};
        }
    }
    if (!line) {
        problem = type.empty()
                      ? "the GeoJSON object has no \"type\""
                      : "GeoJSON of type \"" + type + "\" is not a route (a LineString, or a Feature with one)";
        return {};
    }
    const Value* coordinates = line->Member("coordinates");
    if (!coordinates || coordinates->kind != Value::Array) {
        problem = "the LineString has no \"coordinates\" array";
        return {};
    }
    std::vector<CZQPointDouble> route;
    // One bad position rejects the whole route; the message counts positions from 1. Numbers after
    // the first two, such as a height, are ignored. An empty array returns an empty route without
    // a problem, which RouteFile::Parse then refuses as too short.
    for (size_t k = 0; k < coordinates->items.size(); ++k) {
        const Value& p = coordinates->items[k];
        if (p.kind != Value::Array || p.items.size() < 2 || p.items[0].kind != Value::Number ||
            p.items[1].kind != Value::Number) {
            problem = "position " + std::to_string(k + 1) + " of the LineString is not [longitude, latitude]";
            return {};
        }
        route.emplace_back(p.items[0].number, p.items[1].number);
    }
    return route;
}

}  // namespace zqmap
