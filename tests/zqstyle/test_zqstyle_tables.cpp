// The style engine's tables: every property's default, the enumerated
// values, the operators' arguments, and one compiled document evaluated by
// two threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "StyleCompiler.h"
#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Style/StyleScratch.h"

using namespace zqstyle;
using nlohmann::json;

namespace {

/// A feature with text properties only.
class TextFeature : public StyleFeature {
public:
    explicit TextFeature(std::vector<std::pair<std::string, std::string>> properties = {})
        : m_properties(std::move(properties)) {}
    Geometry GeometryType() const override { return Point; }
    bool Id(uint64_t&) const override { return false; }
    bool Property(const std::string& key, StyleValue& out) const override {
        for (const auto& p : m_properties)
            if (p.first == key) {
                out = StyleValue::Of(p.second);
                return true;
            }
        return false;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_properties;
};

const char* TypeOf(const StyleProperty& p) {
    if (p.layers & StyleProperty::Line) return "line";
    if (p.layers & StyleProperty::Fill) return "fill";
    if (p.layers & StyleProperty::Symbol) return "symbol";
    if (p.layers & StyleProperty::Circle) return "circle";
    if (p.layers & StyleProperty::Raster) return "raster";
    return "background";
}

/// A document of one layer `l`, of a type the property belongs to, that
/// sets it to `value` (JSON) or, for null, does not set it.
StyleDocument OneLayer(const StyleProperty& p, const char* value) {
    json layer = {{"id", "l"}, {"type", TypeOf(p)}, {"source", "s"}, {"source-layer", "x"}};
    if (value) layer[p.section == StyleProperty::Layout ? "layout" : "paint"][p.name] = json::parse(value);
    const json doc = {{"version", 8}, {"layers", json::array({layer})}};
    return StyleDocument::Parse(doc.dump(), "test.json", ".");
}

/// What a layer reads for the property, as text that compares across kinds.
std::string Read(const StyleLayer& l, StyleProperty::Id id, const StyleFeature* f) {
    const StyleContext c(14);
    switch (StyleProperty::Of(id).kind) {
        case StyleProperty::Number: return std::to_string(l.Number(id, c, f));
        case StyleProperty::Colour: return std::to_string(l.Colour(id, c, f).ToZQ());
        case StyleProperty::Boolean: return l.Boolean(id, c, f) ? "true" : "false";
        case StyleProperty::Enum: return std::to_string(l.EnumIndex(id, c, f));
        case StyleProperty::Text:
        case StyleProperty::Formatted: return "'" + l.Text(id, c, f) + "'";
        case StyleProperty::NumberArray:
        case StyleProperty::TextArray: {
            const StyleValue v = l.Value(id, c, f);
            if (v.kind != StyleValue::Array) return "no array";
            std::string s = "[";
            for (size_t k = 0; k < v.count; ++k)
                s += (k ? ", " : "") + (v.items[k].kind == StyleValue::Number ? std::to_string(v.items[k].number)
                                                                              : "'" + v.items[k].Text() + "'");
            return s + "]";
        }
    }
    return "?";
}

}  // namespace

TEST(StyleTables, EveryPropertyReadsItsDefaultWhenAbsentOrWhenItsValueIsNothing) {
    // The defaults as the style specification gives them (null: the engine
    // has none, and a layer that does not set the property reads nothing).
    const std::vector<std::pair<const char*, const char*>> defaults = {
        {"background-color", R"("#000000")"},
        {"background-opacity", "1"},
        {"background-pattern", nullptr},
        {"fill-color", R"("#000000")"},
        {"fill-opacity", "1"},
        {"fill-antialias", "true"},
        {"fill-outline-color", nullptr},
        {"fill-pattern", nullptr},
        {"fill-translate", "[0, 0]"},
        {"fill-translate-anchor", R"("map")"},
        {"line-color", R"("#000000")"},
        {"line-width", "1"},
        {"line-opacity", "1"},
        {"line-dasharray", nullptr},
        {"line-gap-width", "0"},
        {"line-offset", "0"},
        {"line-blur", "0"},
        {"line-pattern", nullptr},
        {"line-translate", "[0, 0]"},
        {"line-translate-anchor", R"("map")"},
        {"line-cap", R"("butt")"},
        {"line-join", R"("miter")"},
        {"symbol-placement", R"("point")"},
        {"symbol-spacing", "250"},
        {"symbol-sort-key", nullptr},
        {"text-field", nullptr},
        {"text-font", nullptr},
        {"text-size", "16"},
        {"text-transform", R"("none")"},
        {"text-max-width", "10"},
        {"text-letter-spacing", "0"},
        {"text-allow-overlap", "false"},
        {"text-optional", "false"},
        {"text-ignore-placement", "false"},
        {"text-anchor", R"("center")"},
        {"text-justify", R"("center")"},
        {"text-offset", "[0, 0]"},
        {"text-padding", "2"},
        {"text-color", R"("#000000")"},
        {"text-halo-color", R"j("rgba(0, 0, 0, 0)")j"},
        {"text-halo-width", "0"},
        {"text-opacity", "1"},
        {"icon-image", nullptr},
        {"icon-size", "1"},
        {"icon-allow-overlap", "false"},
        {"icon-ignore-placement", "false"},
        {"icon-optional", "false"},
        {"icon-opacity", "1"},
        {"text-line-height", "1.2"},
        {"text-rotation-alignment", R"("auto")"},
        {"icon-rotate", "0"},
        {"icon-offset", "[0, 0]"},
        {"icon-text-fit", R"("none")"},
        {"icon-text-fit-padding", "[0, 0, 0, 0]"},
        {"icon-color", R"("#000000")"},
        {"icon-halo-color", R"j("rgba(0, 0, 0, 0)")j"},
        {"icon-halo-width", "0"},
        {"icon-halo-blur", "0"},
        {"icon-translate", "[0, 0]"},
        {"icon-translate-anchor", R"("map")"},
        {"text-translate", "[0, 0]"},
        {"text-translate-anchor", R"("map")"},
        {"circle-radius", "5"},
        {"circle-color", R"("#000000")"},
        {"circle-opacity", "1"},
        {"circle-stroke-width", "0"},
        {"circle-stroke-opacity", "1"},
        {"circle-blur", "0"},
        {"circle-translate", "[0, 0]"},
        {"circle-translate-anchor", R"("map")"},
        {"circle-stroke-color", R"("#000000")"},
        {"raster-opacity", "1"},
        {"raster-hue-rotate", "0"},
        {"raster-brightness-min", "0"},
        {"raster-brightness-max", "1"},
        {"raster-saturation", "0"},
        {"raster-contrast", "0"},
        {"visibility", R"("visible")"},
    };
    const TextFeature bare;
    for (int k = 0; k < StyleProperty::Count; ++k) {
        const StyleProperty::Id id = static_cast<StyleProperty::Id>(k);
        const StyleProperty& p = StyleProperty::Of(id);
        const auto row =
            std::find_if(defaults.begin(), defaults.end(),
                         [&](const std::pair<const char*, const char*>& d) { return p.name == std::string(d.first); });
        ASSERT_NE(row, defaults.end()) << p.name << ": give its default here";
        const StyleDocument absent = OneLayer(p, nullptr);
        ASSERT_TRUE(absent.Warnings().empty()) << absent.Warnings().front();
        const StyleLayer& a = absent.Layers().at(0);
        EXPECT_FALSE(a.Set(id)) << p.name;
        if (!row->second) {
            EXPECT_TRUE(p.Default().IsNull()) << p.name;
            EXPECT_TRUE(a.Value(id, StyleContext(14)).IsNull()) << p.name;
            continue;
        }
        // Absent reads what the document would give by writing the default.
        const StyleDocument written = OneLayer(p, row->second);
        ASSERT_TRUE(written.Warnings().empty()) << p.name << ": " << written.Warnings().front();
        EXPECT_EQ(Read(a, id, &bare), Read(written.Layers().at(0), id, &bare)) << p.name;
        // So does a value that evaluates to nothing for this feature.
        if (p.expressions == StyleProperty::DataDriven) {
            const StyleDocument missing = OneLayer(p, R"(["get", "missing"])");
            ASSERT_TRUE(missing.Warnings().empty()) << p.name << ": " << missing.Warnings().front();
            EXPECT_TRUE(missing.Layers().at(0).Set(id)) << p.name;
            EXPECT_EQ(Read(missing.Layers().at(0), id, &bare), Read(a, id, &bare)) << p.name;
        }
    }
}

TEST(StyleTables, EnumeratedValuesAreTheirEnumsFromTheLoadOnAndUnknownOnesWarnOnce) {
    struct Case {
        const char* property;
        const char* value;
        double zoom;
        std::vector<std::pair<std::string, std::string>> feature;
        int expected;
        const char* warning;  // "" for none
    } cases[] = {
        {"line-cap", R"("round")", 14, {}, static_cast<int>(StyleLineCap::Round), ""},
        {"line-join", R"("bevel")", 14, {}, static_cast<int>(StyleLineJoin::Bevel), ""},
        {"symbol-placement", R"("line-center")", 14, {}, static_cast<int>(StyleSymbolPlacement::LineCenter), ""},
        {"text-anchor", R"("bottom-right")", 14, {}, static_cast<int>(StyleAnchor::BottomRight), ""},
        {"text-transform", R"("uppercase")", 14, {}, static_cast<int>(StyleTextTransform::Uppercase), ""},
        {"text-justify", R"("left")", 14, {}, static_cast<int>(StyleTextJustify::Left), ""},
        {"fill-translate-anchor", R"("viewport")", 14, {}, static_cast<int>(StyleTranslateAnchor::Viewport), ""},
        {"visibility", R"("none")", 14, {}, static_cast<int>(StyleVisibility::Hidden), ""},
        // by zoom and by feature: the outputs are checked at load
        {"symbol-placement", R"(["step", ["zoom"], "point", 12, "line"])", 11, {}, 0, ""},
        {"symbol-placement", R"(["step", ["zoom"], "point", 12, "line"])", 13, {}, 1, ""},
        {"text-anchor",
         R"(["match", ["get", "side"], "west", "right", "left"])",
         14,
         {{"side", "west"}},
         static_cast<int>(StyleAnchor::Right),
         ""},
        // text from the feature itself is looked up when read
        {"text-anchor", R"(["get", "anchor"])", 14, {{"anchor", "top"}}, static_cast<int>(StyleAnchor::Top), ""},
        {"text-anchor", R"(["get", "anchor"])", 14, {{"anchor", "middle"}}, static_cast<int>(StyleAnchor::Center), ""},
        // unknown values: one warning naming the layer, and the default
        {"line-cap",
         R"("rounded")",
         14,
         {},
         static_cast<int>(StyleLineCap::Butt),
         "layer 'l' line-cap: 'rounded' is not one of butt, round, square; the default is used"},
        {"text-transform",
         R"(["match", ["get", "k"], "a", "upper", "none"])",
         14,
         {{"k", "a"}},
         static_cast<int>(StyleTextTransform::Unchanged),
         "layer 'l' text-transform: 'upper' is not one of none, uppercase, lowercase; the default is used"},
        {"visibility",
         R"("hidden")",
         14,
         {},
         static_cast<int>(StyleVisibility::Visible),
         "layer 'l' visibility: 'hidden' is not one of visible, none; the default is used"},
        {"line-cap",
         "5",
         14,
         {},
         static_cast<int>(StyleLineCap::Butt),
         "layer 'l' line-cap: expected a string, got 5; the default is used"},
        // what a value may read: line-cap takes no feature data, visibility no zoom
        {"line-cap",
         R"(["match", ["get", "k"], "a", "round", "square"])",
         14,
         {{"k", "a"}},
         static_cast<int>(StyleLineCap::Butt),
         "layer 'l' line-cap: does not depend on feature data; the default is used"},
        {"visibility",
         R"(["step", ["zoom"], "visible", 12, "none"])",
         14,
         {},
         static_cast<int>(StyleVisibility::Visible),
         "layer 'l' visibility: does not depend on the zoom; the default is used"},
    };
    for (const Case& c : cases) {
        StyleProperty::Id id;
        const StyleProperty* p = StyleProperty::Find(c.property, id);
        ASSERT_NE(p, nullptr) << c.property;
        const StyleDocument d = OneLayer(*p, c.value);
        const std::vector<std::string> warnings =
            *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{};
        EXPECT_EQ(d.Warnings(), warnings) << c.property << " " << c.value;
        const StyleLayer& l = d.Layers().at(0);
        const TextFeature f(c.feature);
        EXPECT_EQ(l.EnumIndex(id, StyleContext(c.zoom), &f), c.expected) << c.property << " " << c.value;
        if (id == StyleProperty::Visibility) {
            EXPECT_EQ(l.visible, c.expected == static_cast<int>(StyleVisibility::Visible)) << c.value;
        }
    }
    // A constant carries its index from the load on: reading it compares no text.
    StyleProperty::Id anchor;
    const StyleDocument d = OneLayer(*StyleProperty::Find("text-anchor", anchor), R"("top-left")");
    EXPECT_EQ(d.Layers()[0].Get(anchor).Evaluate(StyleContext(14), nullptr).choice,
              static_cast<int>(StyleAnchor::TopLeft) + 1);
    EXPECT_EQ(d.Layers()[0].Enum<StyleProperty::TextAnchor>(StyleContext(14)), StyleAnchor::TopLeft);
}

TEST(StyleTables, EveryOperatorTakesTheArgumentsItsTableLineGives) {
    const StyleOp ops[] = {
#define ZQ_STYLE_OPERATOR(op, ...) StyleOp::op,
#include "ZQ_Common/Style/StyleOperators.def"
    };
    const auto call = [](const StyleOperator& o, uint32_t n) {
        json j = json::array({o.name});
        for (uint32_t k = 0; k < n; ++k) {
            if (o.arguments == StyleOperator::Conditions)
                j.push_back(true);
            else if (o.arguments == StyleOperator::Values)
                j.push_back("a");
            else
                j.push_back(1);
        }
        return j;
    };
    for (StyleOp op : ops) {
        const StyleOperator& o = StyleOperator::Of(op);
        EXPECT_EQ(o.op, op);
        if (!*o.name || o.arguments == StyleOperator::Custom) continue;
        EXPECT_EQ(StyleOperator::Find(o.name), &o) << o.name;
        std::vector<std::string> warnings;
        StyleCompiler c("test", warnings);
        EXPECT_FALSE(c.Value(call(o, o.min), StyleProperty::Number).IsEmpty()) << o.name;
        EXPECT_TRUE(warnings.empty()) << o.name << ": " << warnings.front();
        for (uint32_t bad : {o.min - 1, o.max + 1}) {
            if ((o.min == 0 && bad == o.min - 1) || (o.max == StyleOperator::Many && bad == o.max + 1)) continue;
            warnings.clear();
            EXPECT_TRUE(c.Value(call(o, bad), StyleProperty::Number).IsEmpty()) << o.name;
            const std::string message = "test: '" + std::string(o.name) + "' " + o.Arity() + ", got " +
                                        std::to_string(bad) + "; the default is used";
            EXPECT_EQ(warnings, std::vector<std::string>{message});
        }
    }
    EXPECT_EQ(StyleOperator::Of(StyleOp::Subtract).Arity(), "takes 1 to 2 arguments");
    EXPECT_EQ(StyleOperator::Of(StyleOp::Absolute).Arity(), "takes 1 argument");
    // The operators it knows of and does not compile are named as such.
    const char* const unsupported[] = {
#define ZQ_STYLE_UNSUPPORTED(name) name,
#include "ZQ_Common/Style/StyleOperators.def"
    };
    for (const char* name : unsupported) {
        std::vector<std::string> warnings;
        StyleCompiler c("test", warnings);
        EXPECT_TRUE(c.Value(json::array({name, 1}), StyleProperty::Number).IsEmpty()) << name;
        ASSERT_EQ(warnings.size(), 1u) << name;
        EXPECT_EQ(warnings[0], "test: unsupported operator '" + std::string(name) + "'; the default is used");
    }
}

// Run under ThreadSanitizer by scripts/sanitize.sh (the Concurrency selection).
TEST(Concurrency, OneCompiledDocumentIsEvaluatedByTwoThreadsAtOnce) {
    // Every operation that makes text, and reads of every kind: with
    // scratch space shared between the threads their texts would mix.
    const StyleDocument d = StyleDocument::Parse(R"({"version": 8, "layers": [
        {"id": "names", "type": "symbol", "source-layer": "x",
         "filter": ["!=", ["get", "name"], "skip"],
         "layout": {"text-field": ["concat", ["upcase", ["get", "name"]], " ", ["to-string", ["length", ["get", "name"]]]],
                    "icon-image": "{name}-{ref}", "text-anchor": ["match", ["get", "name"], "Alpha", "left", "right"],
                    "text-size": ["interpolate", ["linear"], ["zoom"], 10, 10, 16, 22]},
         "paint": {"text-color": ["match", ["downcase", ["get", "name"]], "alpha", "#ff0000", "#0000ff"]}}]})",
                                                 "threads.json", ".");
    ASSERT_TRUE(d.Warnings().empty()) << d.Warnings().front();
    const StyleLayer& l = d.Layers().at(0);
    struct Expected {
        TextFeature feature;
        std::string text, icon;
        StyleAnchor anchor;
        unsigned long colour;
    };
    const Expected alpha{TextFeature({{"name", "Alpha"}, {"ref", "7"}}), "ALPHA 5", "Alpha-7", StyleAnchor::Left,
                         0xFF0000};
    const Expected bravo{TextFeature({{"name", "Bravo-Two"}, {"ref", "12"}}), "BRAVO-TWO 9", "Bravo-Two-12",
                         StyleAnchor::Right, 0x0000FF};
    // One thread names its own scratch space, the other uses its thread's.
    std::atomic<int> ready{0};
    const auto run = [&](const Expected& e, StyleScratch* scratch, int& wrong) {
        // Both start together, so that their evaluations overlap.
        ++ready;
        while (ready.load() < 2) std::this_thread::yield();
        for (int k = 0; k < 20000; ++k) {
            const StyleContext c(10 + k % 7, scratch);
            const bool right = l.Matches(c, e.feature) && l.Text(StyleProperty::TextField, c, &e.feature) == e.text &&
                               l.Text(StyleProperty::IconImage, c, &e.feature) == e.icon &&
                               l.Enum<StyleProperty::TextAnchor>(c, &e.feature) == e.anchor &&
                               l.Colour(StyleProperty::TextColor, c, &e.feature).ToZQ() == e.colour &&
                               l.Number(StyleProperty::TextSize, c, &e.feature) == 10 + 2 * (k % 7);
            wrong += !right;
        }
    };
    StyleScratch own;
    int wrongAlpha = 0, wrongBravo = 0;
    std::thread first([&] { run(alpha, &own, wrongAlpha); });
    std::thread second([&] { run(bravo, nullptr, wrongBravo); });
    first.join();
    second.join();
    EXPECT_EQ(wrongAlpha, 0);
    EXPECT_EQ(wrongBravo, 0);
}
