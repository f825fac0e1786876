// Style documents: what loads, what is a warning, what is an error, and
// the two third-party reference styles.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ZQ_Common/Style/SpriteSheet.h"
#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Style/StyleFont.h"

using namespace zqstyle;

namespace {

StyleDocument Parse(const std::string& text, const StyleDocument::Options& o = StyleDocument::Options()) {
    return StyleDocument::Parse(text, "test.json", ".", o);
}

std::string ErrorOf(const std::string& text) {
    try {
        Parse(text);
    } catch (const StyleError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(StyleDocumentTest, UnreadableDocumentsAreOneLineErrors) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"version\": 8,\n \"layers\": [,]}", "test.json:2:13: malformed JSON: syntax error while parsing value"},
        {"", "test.json:1:1: malformed JSON:"},
        {"{\"version\": 8, \"layers\": []", "test.json:1:28: malformed JSON:"},
        {"[]", "test.json: a style is a JSON object"},
        {"{\"version\": 7, \"layers\": []}", "test.json: only version 8 styles are supported (this is version 7)"},
        {"{\"layers\": []}", "test.json: only version 8 styles are supported (no version given)"},
        {"{\"version\": 8}", "test.json: the style has no layers array"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text).rfind(c.message, 0), 0u) << ErrorOf(c.text);
    try {
        StyleDocument::Load("/nonexistent/style.json");
        FAIL();
    } catch (const StyleError& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/style.json: cannot open the style");
    }
}

TEST(StyleDocumentTest, WhatCannotBeDrawnIsOneWarningEachAndTheRestLoads) {
    const StyleDocument d = Parse(R"({
      "version": 8, "name": "t", "sprite": "icons",
      "sources": {"s": {"type": "vector", "url": "x://tiles"}},
      "layers": [
        {"id": "bg", "type": "background", "paint": {"background-color": "#102030"}},
        {"id": "hill", "type": "hillshade", "source": "s", "source-layer": "hillshade"},
        {"id": "water", "type": "fill", "source": "s", "source-layer": "water",
         "paint": {"fill-color": 5, "fill-sort-key": 3, "fill-antialias": true, "fill-opacity": 0.5}},
        {"id": "roads", "type": "line", "source": "s", "source-layer": "road", "minzoom": 10, "maxzoom": 18,
         "filter": ["==", "class", "street"], "layout": {"visibility": "none", "line-cap": "round"},
         "paint": {"line-width": {"stops": [[10, 1], [14, 4]]}, "line-colour": "red"}},
        {"id": "roads-casing", "ref": "roads", "paint": {"line-width": 6}},
        {"id": "orphan", "ref": "nothing"},
        {"id": "labels", "type": "symbol", "source": "s", "source-layer": "place",
         "layout": {"text-field": "{name}", "text-size": ["frobnicate"]}},
        {"id": "lost", "type": "fill", "source": "s"}
      ]})");
    const std::vector<std::string> expected = {
        "layer 'hill': layers of type 'hillshade' are not drawn",
        "layer 'water' fill-color: expected a colour, got 5; the default is used",
        "layer 'water' fill-sort-key: unsupported property",
        "layer 'roads' line-colour: unsupported property",
        "layer 'orphan': 'ref' names no earlier layer; skipped",
        "layer 'labels' text-size: unknown operator 'frobnicate'; the default is used",
        "layer 'lost': no 'source-layer'; skipped",
    };
    EXPECT_EQ(d.Warnings(), expected);
    ASSERT_EQ(d.Layers().size(), 5u);
    EXPECT_EQ(d.Name(), "t");
    EXPECT_EQ(d.Sprite(), "icons");
    ASSERT_EQ(d.Sources().size(), 1u);
    EXPECT_EQ(d.Sources()[0].url, "x://tiles");

    const StyleContext z(12);
    const StyleLayer& water = d.Layers()[1];
    EXPECT_EQ(water.type, StyleLayer::Fill);
    EXPECT_FALSE(water.Set(StyleProperty::FillColor));
    EXPECT_EQ(water.Colour(StyleProperty::FillColor, z).ToZQ(), 0x000000u);  // the default
    EXPECT_DOUBLE_EQ(water.Number(StyleProperty::FillOpacity, z), 0.5);

    const StyleLayer& roads = d.Layers()[2];
    EXPECT_FALSE(roads.visible);
    EXPECT_FALSE(roads.VisibleAt(12));
    EXPECT_DOUBLE_EQ(roads.Number(StyleProperty::LineWidth, z), 2.5);
    EXPECT_EQ(roads.Enum<StyleProperty::LineCap>(z), StyleLineCap::Round);
    EXPECT_TRUE(roads.Get(StyleProperty::LineColor).Text(z, nullptr, "").empty());  // a colour, not text

    // A ref layer takes type, source layer, zoom range, filter and layout;
    // its paint is its own.
    const StyleLayer& casing = d.Layers()[3];
    EXPECT_EQ(casing.type, StyleLayer::Line);
    EXPECT_EQ(casing.sourceLayer, "road");
    EXPECT_DOUBLE_EQ(casing.minzoom, 10);
    EXPECT_DOUBLE_EQ(casing.maxzoom, 18);
    EXPECT_FALSE(casing.filter.IsEmpty());
    EXPECT_FALSE(casing.visible);
    EXPECT_DOUBLE_EQ(casing.Number(StyleProperty::LineWidth, z), 6);
    EXPECT_EQ(casing.Enum<StyleProperty::LineCap>(z), StyleLineCap::Round);

    const StyleLayer& labels = d.Layers()[4];
    EXPECT_DOUBLE_EQ(labels.Number(StyleProperty::TextSize, z), 16);  // the default
    EXPECT_EQ(d.SourceLayers(), (std::vector<std::string>{"water", "road", "place"}));
}

TEST(StyleDocumentTest, MinzoomIsInclusiveAndMaxzoomExclusive) {
    const StyleDocument d = Parse(R"({"version": 8, "layers": [
        {"id": "a", "type": "fill", "source-layer": "x", "minzoom": 10, "maxzoom": 14}]})");
    const StyleLayer& a = d.Layers()[0];
    EXPECT_FALSE(a.VisibleAt(9.99));
    EXPECT_TRUE(a.VisibleAt(10));
    EXPECT_TRUE(a.VisibleAt(13.99));
    EXPECT_FALSE(a.VisibleAt(14));
}

TEST(StyleDocumentTest, HostPropertiesAreCompiledAndNotReported) {
    StyleDocument::Options o;
    o.custom = {{"route-color", StyleProperty::Colour}, {"route-width", StyleProperty::Number}};
    o.rootCustom = {{"sky.sky-color", StyleProperty::Colour}};
    const StyleDocument d = Parse(R"({"version": 8, "sky": {"sky-color": "#8ab4f8"}, "layers": [
        {"id": "route", "type": "line", "source-layer": "road",
         "paint": {"route-color": "#ff0000", "route-width": {"stops": [[10, 2], [14, 6]]}}}]})",
                                  o);
    EXPECT_TRUE(d.Warnings().empty()) << d.Warnings().front();
    const StyleLayer& l = d.Layers()[0];
    ASSERT_NE(l.Custom("route-color"), nullptr);
    EXPECT_EQ(l.Custom("route-color")->Colour(StyleContext(12), nullptr, StyleColour()).ToZQ(), 0xFF0000u);
    EXPECT_DOUBLE_EQ(l.Custom("route-width")->Number(StyleContext(12), nullptr, 0), 4);
    EXPECT_EQ(l.Custom("route-casing"), nullptr);
    ASSERT_NE(d.Root("sky.sky-color"), nullptr);
    EXPECT_EQ(d.Root("sky.sky-color")->Colour(StyleContext(0), nullptr, StyleColour()).ToZQ(), 0x8AB4F8u);
}

TEST(StyleFontTest, FontNamesBecomeFamilyAndWeight) {
    struct Case {
        std::vector<std::string> names;
        const char* family;
        bool bold;
    } cases[] = {
        {{"Open Sans Semibold", "Arial Unicode MS Bold"}, "Open Sans", true},
        {{"Open Sans Regular"}, "Open Sans", false},
        {{"Noto Sans Italic"}, "Noto Sans", false},
        {{"DIN Offc Pro Bold"}, "DIN Offc Pro", true},
        {{}, "DejaVu Sans", false},
        {{"Bold"}, "DejaVu Sans", true},
    };
    for (const Case& c : cases) {
        const ZQ_Common::CZQFont f = StyleFont::FromNames(c.names, "DejaVu Sans");
        EXPECT_EQ(f.Family(), c.family);
        EXPECT_EQ(f.Bold(), c.bold);
    }
}
