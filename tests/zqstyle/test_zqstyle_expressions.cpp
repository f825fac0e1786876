// Filters, expressions, zoom functions and colours of the style engine,
// as tables of cases with the results the style format defines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "StyleCompiler.h"
#include "ZQ_Common/Style/StyleColour.h"
#include "ZQ_Common/Style/StyleExpression.h"

using namespace zqstyle;
using nlohmann::json;

namespace {

/// A feature with typed properties: {"class": "park", "rank": 3, "oneway": true}.
class TestFeature : public StyleFeature {
public:
    TestFeature(const char* properties, Geometry g = Polygon, long long id = -1) : m_geometry(g), m_id(id) {
        m_json = json::parse(properties);
        for (auto it = m_json.begin(); it != m_json.end(); ++it) {
            m_keys.push_back(it.key());
            m_texts.push_back(it.value().is_string() ? it.value().get<std::string>() : "");
        }
    }
    Geometry GeometryType() const override { return m_geometry; }
    bool Id(uint64_t& id) const override {
        if (m_id < 0) return false;
        id = static_cast<uint64_t>(m_id);
        return true;
    }
    bool Property(const std::string& key, StyleValue& out) const override {
        for (size_t k = 0; k < m_keys.size(); ++k) {
            if (m_keys[k] != key) continue;
            const json& v = m_json[key];
            if (v.is_string())
                out = StyleValue::Of(m_texts[k]);
            else if (v.is_boolean())
                out = StyleValue::Of(v.get<bool>());
            else
                out = StyleValue::Of(v.get<double>());
            return true;
        }
        return false;
    }

private:
    json m_json;
    // Parallel vectors in the iteration order of m_json; both are filled once in the constructor
    // and must keep the same length.
    std::vector<std::string> m_keys, m_texts;
    Geometry m_geometry;
    long long m_id;
};

// Compiles a filter under the label "test", which the warning checks look for, and adds its
// warnings to the caller's list without clearing it. The compiler and the parsed JSON are gone on
// return, so the expression is evaluated without them. The text must be valid JSON, because
// json::parse throws otherwise.
StyleExpression Filter(const std::string& text, std::vector<std::string>& warnings) {
    StyleCompiler c("test", warnings);
    return c.Filter(json::parse(text));
}

// The same for a property value. The kind decides what is acceptable: "wide" is refused as a
// Number, while "{name}" as Formatted becomes a token to fill in.
StyleExpression Value(const std::string& text, StyleProperty::Kind kind, std::vector<std::string>& warnings) {
    StyleCompiler c("test", warnings);
    return c.Value(json::parse(text), kind);
}

}  // namespace

TEST(StyleFilter, LegacyAndExpressionFormsAsTheFormatDefines) {
    // The two features differ where typing matters: rank is the number 3 here and the string "3"
    // on the road. Only the park has an id, a name, an admin_level and oneway, so the road also
    // covers the missing-property side of many rows.
    const TestFeature park(R"({"class": "park", "rank": 3, "admin_level": 2, "oneway": true, "name": "Lumphini"})",
                           StyleFeature::Polygon, 42);
    const TestFeature road(R"({"class": "street", "rank": "3"})", StyleFeature::LineString);
    struct Case {
        const char* filter;
        bool park, road;
    } cases[] = {
        // legacy comparisons: typed, a missing property unequal to everything
        {R"(["==", "class", "park"])", true, false},
        {R"(["!=", "class", "park"])", false, true},
        {R"(["==", "rank", 3])", true, false},  // the road's rank is the string "3"
        {R"(["==", "missing", 3])", false, false},
        {R"(["!=", "missing", 3])", true, true},
        {R"(["<", "rank", 4])", true, false},
        {R"([">=", "admin_level", 2])", true, false},
        {R"(["<=", "class", "pitch"])", true, false},  // strings order byte-wise
        {R"(["in", "class", "park", "street"])", true, true},
        {R"(["!in", "class", "park", "cemetery"])", false, true},
        {R"(["in", "missing", "x"])", false, false},
        {R"(["!in", "missing", "x"])", true, true},
        {R"(["has", "name"])", true, false},
        {R"(["!has", "name"])", false, true},
        {R"(["==", "$type", "Polygon"])", true, false},
        {R"(["in", "$type", "LineString", "Point"])", false, true},
        {R"(["==", "$id", 42])", true, false},
        {R"(["all", ["==", "class", "park"], ["has", "name"]])", true, false},
        {R"(["any", ["==", "class", "park"], ["==", "class", "street"]])", true, true},
        {R"(["none", ["==", "class", "park"]])", false, true},
        {R"(["all"])", true, true},
        {R"(["any"])", false, false},
        {R"(["==", "oneway", true])", true, false},
        // expression form
        {R"(["==", ["get", "class"], "park"])", true, false},
        {R"(["!", ["has", "name"]])", false, true},
        {R"(["==", ["geometry-type"], "LineString"])", false, true},
        {R"(["==", ["id"], 42])", true, false},
        {R"(["in", ["get", "class"], ["literal", ["park", "zoo"]]])", true, false},
        {R"(["in", "ee", ["get", "class"]])", false, true},  // substring
        {R"(["==", ["to-number", ["get", "rank"]], 3])", true, true},
        {R"(["==", ["to-string", ["get", "rank"]], "3"])", true, true},
        {R"(["match", ["get", "class"], ["park", "cemetery"], true, false])", true, false},
        {R"(["match", ["get", "class"], "zoo", true, false])", false, false},  // fall-through
        {R"(["case", ["has", "name"], true, ["==", ["get", "class"], "street"], true, false])", true, true},
        {R"(["coalesce", ["get", "missing"], ["get", "oneway"]])", true, false},
        {R"([">", ["get", "rank"], 2])", true, false},  // a string never orders against a number
        {R"(["all", ["==", "class", "street"], [">=", ["zoom"], 12]])", false, true},
        {R"(["<", ["zoom"], 12])", false, false},
        {R"(true)", true, true},
    };
    // Some rows worth tracing: "park" sorts before "pitch" and "street" after it, so "<=" holds
    // for the park alone. In the "coalesce" row the road has neither property, and the resulting
    // null counts as false. "all" without conditions is true and "any" without conditions is
    // false.
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        const StyleExpression f = Filter(c.filter, warnings);
        // At zoom 14 the row asking for at least 12 can pass and the row asking for less than 12
        // fails for both features.
        const StyleContext at(14);
        EXPECT_EQ(f.Test(at, &park), c.park) << c.filter;
        EXPECT_EQ(f.Test(at, &road), c.road) << c.filter;
        // A refused filter matches nothing, so a row expecting false for both features could pass
        // by being refused. Requiring no warnings rules that out.
        EXPECT_TRUE(warnings.empty()) << c.filter << ": " << (warnings.empty() ? "" : warnings.front());
    }
}

TEST(StyleFilter, WhatCannotBeReadMatchesNothingWithOneWarning) {
    const TestFeature park(R"({"class": "park"})");
    // In turn: an operator that is not supported, a comparison without its value, an unknown
    // operator, a bare string, and a "match" without its final fallback. That last one has a
    // branch giving true for this very park, so a false result shows that the whole filter was
    // refused.
    for (const char* bad : {R"(["within", {"type": "Polygon"}])", R"(["==", "class"])", R"(["frobnicate", 1, 2])",
                            R"("class")", R"(["match", ["get", "class"], "park", true])"}) {
        std::vector<std::string> warnings;
        const StyleExpression f = Filter(bad, warnings);
        EXPECT_FALSE(f.Test(StyleContext(14), &park)) << bad;
        // Fatal, because the next checks read the first warning.
        ASSERT_EQ(warnings.size(), 1u) << bad;
        EXPECT_NE(warnings[0].find("test: "), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("matches no feature"), std::string::npos) << warnings[0];
    }
}

TEST(StyleFilter, DependenciesAreKnownAfterCompiling) {
    // One list serves all the calls and is not examined; only the dependency flags matter here.
    std::vector<std::string> w;
    EXPECT_FALSE(Filter(R"(["==", "class", "park"])", w).ZoomDependent());
    EXPECT_TRUE(Filter(R"(["==", "class", "park"])", w).FeatureDependent());
    // One zoom term nested inside "all" is enough to make the whole filter depend on zoom.
    EXPECT_TRUE(Filter(R"(["all", ["==", "class", "park"], [">=", ["zoom"], 12]])", w).ZoomDependent());
    EXPECT_FALSE(Value(R"({"stops": [[5, 1], [10, 4]]})", StyleProperty::Number, w).FeatureDependent());
    EXPECT_TRUE(Value(R"({"stops": [[5, 1], [10, 4]]})", StyleProperty::Number, w).ZoomDependent());
    // A plain string becomes dependent on the feature once it contains a token.
    EXPECT_TRUE(Value(R"("{name}")", StyleProperty::Formatted, w).FeatureDependent());
}

TEST(StyleValueTest, FunctionsAndInterpolationAtBetweenAndBeyondStops) {
    const TestFeature f(R"({"rank": 4, "class": "major", "name": "Rama IV", "ref": 9})");
    struct Case {
        const char* value;
        StyleProperty::Kind kind;
        double zoom;
        double expected;
    } cases[] = {
        {R"(7)", StyleProperty::Number, 3, 7},
        // zoom functions: exponential with base 1 is linear, clamped beyond the stops
        {R"({"stops": [[10, 1], [14, 5]]})", StyleProperty::Number, 12, 3},
        {R"({"stops": [[10, 1], [14, 5]]})", StyleProperty::Number, 10, 1},
        {R"({"stops": [[10, 1], [14, 5]]})", StyleProperty::Number, 8, 1},
        {R"({"stops": [[10, 1], [14, 5]]})", StyleProperty::Number, 20, 5},
        // base 2 between 10 and 12: (2^1 - 1) / (2^2 - 1) of the way at 11
        {R"({"base": 2, "stops": [[10, 1], [12, 4]]})", StyleProperty::Number, 11, 1 + 3.0 / 3},
        {R"({"base": 1.5, "stops": [[0, 0], [2, 10]]})", StyleProperty::Number, 1, 10 * 0.5 / 1.25},
        // interval functions step at each stop
        {R"({"type": "interval", "stops": [[10, 1], [14, 5]]})", StyleProperty::Number, 13.9, 1},
        {R"({"type": "interval", "stops": [[10, 1], [14, 5]]})", StyleProperty::Number, 14, 5},
        // property functions
        {R"({"property": "rank", "stops": [[0, 10], [8, 30]]})", StyleProperty::Number, 0, 20},
        {R"({"property": "class", "type": "categorical", "stops": [["major", 3], ["minor", 1]]})",
         StyleProperty::Number, 0, 3},
        {R"({"property": "class", "type": "categorical", "stops": [["x", 3]], "default": 9})", StyleProperty::Number, 0,
         9},
        {R"({"property": "rank", "type": "identity"})", StyleProperty::Number, 0, 4},
        {R"({"property": "none", "type": "identity", "default": 6})", StyleProperty::Number, 0, 6},
        // a feature without the property, or with a value of another type,
        // gets the function's default, else the property's (NaN here)
        {R"({"property": "none", "stops": [[0, 1], [8, 2]], "default": 7})", StyleProperty::Number, 0, 7},
        {R"({"property": "name", "type": "interval", "stops": [[0, 1], [8, 2]]})", StyleProperty::Number, 0, NAN},
        {R"({"property": "name", "stops": [[0, 1], [8, 2]]})", StyleProperty::Number, 0, NAN},
        // zoom and property: a function of the property at each zoom stop,
        // linear in the zoom between them and clamped beyond
        {R"({"property": "rank", "stops": [[{"zoom": 10, "value": 0}, 0], [{"zoom": 10, "value": 8}, 8],
                                           [{"zoom": 12, "value": 0}, 10], [{"zoom": 12, "value": 8}, 30]]})",
         StyleProperty::Number, 11, (4 + 20) / 2.0},
        {R"({"property": "rank", "stops": [[{"zoom": 10, "value": 0}, 0], [{"zoom": 10, "value": 8}, 8],
                                           [{"zoom": 12, "value": 0}, 10], [{"zoom": 12, "value": 8}, 30]]})",
         StyleProperty::Number, 13, 20},
        // the base shapes the property's curve, not the zoom's
        {R"({"property": "rank", "base": 2, "stops": [[{"zoom": 10, "value": 0}, 0], [{"zoom": 10, "value": 8}, 8],
                                           [{"zoom": 12, "value": 0}, 10], [{"zoom": 12, "value": 8}, 30]]})",
         StyleProperty::Number, 11, (8 * 15 / 255.0 + 10 + 20 * 15 / 255.0) / 2},
        {R"({"property": "class", "type": "categorical", "default": 1,
             "stops": [[{"zoom": 10, "value": "major"}, 2], [{"zoom": 12, "value": "major"}, 6]]})",
         StyleProperty::Number, 11, 4},
        {R"({"property": "none", "default": 5, "stops": [[{"zoom": 10, "value": 0}, 2], [{"zoom": 12, "value": 0}, 6]]})",
         StyleProperty::Number, 11, 5},
        // expressions
        {R"(["interpolate", ["linear"], ["zoom"], 10, 2, 12, 6, 16, 10])", StyleProperty::Number, 11, 4},
        {R"(["interpolate", ["linear"], ["zoom"], 10, 2, 12, 6, 16, 10])", StyleProperty::Number, 14, 8},
        {R"(["interpolate", ["linear"], ["zoom"], 10, 2, 12, 6, 16, 10])", StyleProperty::Number, 30, 10},
        {R"(["interpolate", ["exponential", 2], ["zoom"], 0, 0, 2, 30])", StyleProperty::Number, 1, 10},
        {R"(["interpolate", ["linear"], ["get", "rank"], 0, 0, 8, 80])", StyleProperty::Number, 0, 40},
        {R"(["interpolate", ["linear"], ["get", "name"], 0, 0, 8, 80])", StyleProperty::Number, 0, NAN},
        {R"(["step", ["get", "none"], 1, 10, 2])", StyleProperty::Number, 0, NAN},
        {R"(["step", ["zoom"], 1, 10, 2, 14, 3])", StyleProperty::Number, 9.99, 1},
        {R"(["step", ["zoom"], 1, 10, 2, 14, 3])", StyleProperty::Number, 10, 2},
        {R"(["step", ["zoom"], 1, 10, 2, 14, 3])", StyleProperty::Number, 22, 3},
        {R"(["match", ["get", "class"], "minor", 1, ["major", "trunk"], 5, 0])", StyleProperty::Number, 0, 5},
        {R"(["match", ["get", "ref"], 9, 1, 0])", StyleProperty::Number, 0, 1},
        {R"(["match", ["get", "ref"], "9", 1, 0])", StyleProperty::Number, 0, 0},  // a number is no string
        {R"(["+", ["*", ["get", "rank"], 10], ["-", 3], ["/", 9, 3], ["%", 7, 4], ["^", 2, 3]])", StyleProperty::Number,
         0, 40 - 3 + 3 + 3 + 8},
        {R"(["min", 4, ["max", 1, 2]])", StyleProperty::Number, 0, 2},
        {R"(["coalesce", ["get", "none"], ["to-number", "12.5"]])", StyleProperty::Number, 0, 12.5},
        {R"(["to-number", "x", 3])", StyleProperty::Number, 0, 3},
        {R"(["length", ["get", "name"]])", StyleProperty::Number, 0, 7},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        const StyleExpression e = Value(c.value, c.kind, warnings);
        EXPECT_TRUE(warnings.empty()) << c.value << ": " << (warnings.empty() ? "" : warnings.front());
        const double v = e.Number(StyleContext(c.zoom), &f, NAN);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(v)) << c.value << " gives " << v;
        else
            EXPECT_NEAR(v, c.expected, 1e-9) << c.value << " at zoom " << c.zoom;
    }
}

TEST(StyleValueTest, TextTokensAndConversions) {
    const TestFeature f(
        R"({"name": "Wat Pho", "name_en": "Temple", "maki": "religious-buddhist", "ref": 33, "lanes": 2.5})");
    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {
        {R"("{name_en}")", "Temple"},
        {R"("{maki}-11")", "religious-buddhist-11"},
        {R"j("{name} ({ref})")j", "Wat Pho (33)"},
        {R"("{missing}")", ""},
        {R"("plain")", "plain"},
        {R"("{unclosed")", "{unclosed"},
        {R"(["get", "name"])", "Wat Pho"},
        {R"(["coalesce", ["get", "name_de"], ["get", "name_en"]])", "Temple"},
        {R"(["to-string", ["get", "lanes"]])", "2.5"},
        {R"(["to-string", ["*", ["get", "ref"], 100]])", "3300"},  // whole numbers in full, not 3.3e+03
        {R"(["concat", ["get", "maki"], "-", ["get", "ref"]])", "religious-buddhist-33"},
        {R"(["upcase", ["get", "name"]])", "WAT PHO"},
        {R"(["downcase", ["get", "name"]])", "wat pho"},
        {R"(["case", ["has", "ref"], ["to-string", ["get", "ref"]], "none"])", "33"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        const StyleExpression e = Value(c.value, StyleProperty::Formatted, warnings);
        EXPECT_TRUE(warnings.empty()) << c.value;
        EXPECT_EQ(e.Text(StyleContext(14), &f, "<none>"), c.expected) << c.value;
    }
}

TEST(StyleValueTest, ColoursInterpolateAndOutputsParseAsColours) {
    std::vector<std::string> w;
    const TestFeature f(R"({"class": "water"})");
    const StyleExpression ramp = Value(R"({"stops": [[10, "#000000"], [12, "#ffffff"]]})", StyleProperty::Colour, w);
    const StyleColour mid = ramp.Colour(StyleContext(11), nullptr, StyleColour());
    EXPECT_DOUBLE_EQ(mid.r, 127.5);
    EXPECT_EQ(ramp.Colour(StyleContext(11), nullptr, StyleColour()).ToZQ(), 0x808080u);
    const StyleExpression m =
        Value(R"j(["match", ["get", "class"], "water", "hsl(205, 56%, 73%)", "red"])j", StyleProperty::Colour, w);
    EXPECT_EQ(m.Colour(StyleContext(0), &f, StyleColour()).ToZQ(), 0x94C1E1u);
    // An identity function of colours: the feature's own colour, else the default.
    const StyleExpression own =
        Value(R"({"property": "class", "type": "identity", "default": "#0000ff"})", StyleProperty::Colour, w);
    EXPECT_EQ(own.Colour(StyleContext(0), &f, StyleColour()).ToZQ(), 0x0000FFu) << "'water' is no colour";
    EXPECT_EQ(own.Colour(StyleContext(0), nullptr, StyleColour()).ToZQ(), 0x0000FFu) << "no feature";
    const TestFeature red(R"({"class": "#ff0000"})");
    EXPECT_EQ(own.Colour(StyleContext(0), &red, StyleColour()).ToZQ(), 0xFF0000u);
    EXPECT_TRUE(w.empty());
    Value(R"(["match", ["get", "class"], "water", "not-a-colour", "red"])", StyleProperty::Colour, w);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("'not-a-colour' is no colour"), std::string::npos) << w[0];
}

TEST(StyleValueTest, WrongTypesAndUnknownOperatorsWarnAndFallBack) {
    struct Case {
        const char* value;
        StyleProperty::Kind kind;
        const char* message;
    } cases[] = {
        {R"("wide")", StyleProperty::Number, "expected a number, got \"wide\""},
        {R"(12)", StyleProperty::Colour, "expected a colour, got 12"},
        {R"(["frobnicate", 1])", StyleProperty::Number, "unknown operator 'frobnicate'"},
        {R"(["let", "a", 1, ["var", "a"]])", StyleProperty::Number, "unsupported operator 'let'"},
        {R"(["interpolate", ["linear"], ["zoom"], 12, 1, 10, 2])", StyleProperty::Number, "not in ascending order"},
        {R"(["interpolate", ["linear"], ["zoom"], ["get", "a"], 1, 14, 2])", StyleProperty::Number,
         "stop must be a literal number"},
        {R"({"stops": [[{"zoom": 10}, 3]], "property": "a"})", StyleProperty::Number,
         "a zoom-and-property stop needs a zoom and a value"},
        {R"({"stops": [[{"zoom": 10, "value": 1}, 3]]})", StyleProperty::Number, "needs a property"},
        {R"({"stops": [[{"zoom": 12, "value": 1}, 3], [{"zoom": 10, "value": 1}, 3]], "property": "a"})",
         StyleProperty::Number, "not in ascending order"},
        {R"({"stops": [[{"zoom": 10, "value": 1}, 3], [4, 3]], "property": "a"})", StyleProperty::Number,
         "mixes zoom-and-property stops"},
        {R"(["step", ["zoom"], 1, 10])", StyleProperty::Number, "'step' needs"},
        {R"([1, "a"])", StyleProperty::NumberArray, "expected an array of numbers"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        const StyleExpression e = Value(c.value, c.kind, warnings);
        EXPECT_TRUE(e.IsEmpty()) << c.value;
        ASSERT_EQ(warnings.size(), 1u) << c.value;
        EXPECT_NE(warnings[0].find(c.message), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("the default is used"), std::string::npos) << warnings[0];
    }
}

TEST(StyleColourTest, EveryCssFormStylesUse) {
    struct Case {
        const char* text;
        unsigned long zq;
    } cases[] = {
        {"#f00", 0xFF0000},
        {"#F2EFE9", 0xF2EFE9},
        {"#ff000080", 0x7FFF0000},  // alpha 128/255: transparency 127
        {"#f008", 0x77FF0000},
        {"rgb(10, 20, 30)", 0x0A141E},
        {"rgb(100%, 0%, 50%)", 0xFF0080},
        {"rgba(255,255,255,0.5)", 0x7FFFFFFF},
        {"rgba(0, 0, 0, 0)", 0xFF000000},
        {"hsl(0, 100%, 50%)", 0xFF0000},
        {"hsl(120, 100%, 25%)", 0x008000},
        {"hsla(240, 100%, 50%, 0.25)", 0xBF0000FF},
        {"hsl(35, 12%, 89%)", 0xE6E4E0},
        {"  White ", 0xFFFFFF},
        {"rebeccapurple", 0x663399},
        {"transparent", 0xFF000000},
    };
    for (const Case& c : cases) {
        StyleColour col;
        ASSERT_TRUE(StyleColour::Parse(c.text, col)) << c.text;
        EXPECT_EQ(col.ToZQ(), c.zq) << c.text;
    }
    for (const char* bad :
         {"", "#12", "#ggg", "rgb(1,2)", "rgba(1,2,3)", "hsl(1,2,3,4,5)", "notacolour", "rgb(1,2,3"}) {
        StyleColour col;
        EXPECT_FALSE(StyleColour::Parse(bad, col)) << bad;
    }
    StyleColour half;
    ASSERT_TRUE(StyleColour::Parse("#000000", half));
    EXPECT_EQ(half.ToZQ(0.5), 0x7F000000u);  // opacity multiplies with the colour's alpha
}

TEST(StyleFilter, NestingDeeperThanTheLimitIsRefusedNotRecursedInto) {
    // A document of nested negations deep enough to exhaust a thread's
    // stack if it were compiled recursively without a limit.
    std::string deep;
    // The brackets are closed again below, so the text is valid JSON and the refusal has to come
    // from the compiler.
    for (int k = 0; k < 100000; ++k) deep += "[\"!\", ";
    deep += "true";
    for (int k = 0; k < 100000; ++k) deep += "]";
    std::vector<std::string> warnings;
    const StyleExpression f = Filter(deep, warnings);
    // An even number of negations of true would be true, so false can only mean that the filter
    // was refused. The null feature does no harm, as nothing in the filter reads a property.
    EXPECT_FALSE(f.Test(StyleContext(14), nullptr));
    // The compiler gives up once for the whole filter, not once per level.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("nested deeper than 128 levels"), std::string::npos) << warnings[0];
    // At the limit it still compiles: 126 negations of true inside the filter.
    std::string ok;
    // 126 is even as well, so the filter evaluates to true, a result that a refused filter could
    // not give.
    for (int k = 0; k < 126; ++k) ok += "[\"!\", ";
    ok += "true";
    for (int k = 0; k < 126; ++k) ok += "]";
    // Removes the warning of the refused filter, so that the last check covers only this one.
    warnings.clear();
    EXPECT_TRUE(Filter(ok, warnings).Test(StyleContext(14), nullptr));
    EXPECT_TRUE(warnings.empty());
}
