// Style documents: what loads, what is a warning, what is an error, and
// the two third-party reference styles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZQ_Common/Style/SpriteSheet.h"
#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Style/StyleFont.h"

using namespace zqstyle;

namespace {

// The label "test.json" becomes the prefix of the messages, so the expected errors below depend on
// it. Default options register no host properties; a test that needs them passes its own.
StyleDocument Parse(const std::string& text, const StyleDocument::Options& o = StyleDocument::Options()) {
    return StyleDocument::Parse(text, "test.json", ".", o);
}

// Turns the outcome of a load into text so that a table can compare it. A style that loads
// unexpectedly gives "(no error)", which begins none of the expected messages, so its row fails.
// Only StyleError is caught; another exception type would fail the test.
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
        // Limits: a number past the double range, nesting past 256 levels
        // (named where it starts, before the document is built deeper).
        {"{\"version\": 8,\n \"layers\": [1e999]}", "test.json:2:17: malformed JSON: number overflow parsing '1e999'"},
        {"{\"version\": 8, \"layers\": -1e400}", "test.json:1:31: malformed JSON: number overflow parsing '-1e400'"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text).rfind(c.message, 0), 0u) << ErrorOf(c.text);
    // 256 levels read; the 257th is refused at its bracket, in any mix of arrays and objects.
    auto nested = [](int depth) {
        std::string open, close;
        for (int k = 1; k < depth; ++k) {
            open += k % 2 ? "{\"a\":" : "[";
            close = (k % 2 ? "}" : "]") + close;
        }
        return "{\"version\": 8, \"x\": " + open + "0" + close + ", \"layers\": []}";
    };
    EXPECT_EQ(ErrorOf(nested(256)), "(no error)");
    // Column 788: the 21 bytes before "x"'s value, then 128 `{"a":` and 127 `[`, then the 257th level's `[`.
    EXPECT_EQ(ErrorOf(nested(257)), "test.json:1:788: arrays and objects nested deeper than 256 levels");
    std::string layers = "{\"version\": 8, \"layers\": [";
    for (size_t k = 0; k <= StyleDocument::kMaxLayers; ++k) layers += k ? ",{}" : "{}";
    EXPECT_EQ(ErrorOf(layers + "]}"), "test.json: 10001 layers, more than the 10000 a style may have");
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
    // The range is half open, so a layer ending at 14 and another starting at 14 meet without a
    // gap or an overlap.
    EXPECT_FALSE(a.VisibleAt(9.99));
    EXPECT_TRUE(a.VisibleAt(10));
    EXPECT_TRUE(a.VisibleAt(13.99));
    EXPECT_FALSE(a.VisibleAt(14));
}

TEST(StyleDocumentTest, HostPropertiesAreCompiledAndNotReported) {
    // Each registered name carries the kind its value is compiled as. Properties outside the
    // layers are registered by a dotted path, here the key sky-color inside the root object sky.
    StyleDocument::Options o;
    o.custom = {{"route-color", StyleProperty::Colour}, {"route-width", StyleProperty::Number}};
    o.rootCustom = {{"sky.sky-color", StyleProperty::Colour}};
    const StyleDocument d = Parse(R"({"version": 8, "sky": {"sky-color": "#8ab4f8"}, "layers": [
        {"id": "route", "type": "line", "source-layer": "road",
         "paint": {"route-color": "#ff0000", "route-width": {"stops": [[10, 2], [14, 6]]}}}]})",
                                  o);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(d.Warnings().empty()) << d.Warnings().front();
    const StyleLayer& l = d.Layers()[0];
    // Custom returns a pointer that can be null, so this check is fatal before the pointer is
    // used.
    ASSERT_NE(l.Custom("route-color"), nullptr);
    EXPECT_EQ(l.Custom("route-color")->Colour(StyleContext(12), nullptr, StyleColour()).ToZQ(), 0xFF0000u);
    // Halfway between the stops: 2 + 4 * (12 - 10) / (14 - 10) = 4.
    EXPECT_DOUBLE_EQ(l.Custom("route-width")->Number(StyleContext(12), nullptr, 0), 4);
    // A name neither registered nor present in the style gives null rather than an empty
    // expression.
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
    // The family comes from the first name, with trailing style words removed. Semibold counts as
    // bold, while Regular and Italic are dropped without making the font bold. A lone "Bold"
    // leaves no family, so the fallback family is used but the weight is kept; an empty list gives
    // the plain fallback.
    for (const Case& c : cases) {
        const ZQ_Common::CZQFont f = StyleFont::FromNames(c.names, "DejaVu Sans");
        EXPECT_EQ(f.Family(), c.family);
        EXPECT_EQ(f.Bold(), c.bold);
    }
}

namespace {

std::string SpriteFolder(const std::string& name) {
    const std::string dir = std::string(ZQ_TEST_OUTPUT_DIR) + "/zqstyle-sprites/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST(SpriteSheetTest, EntriesOutsideTheSheetAtAnyIntegerAreLeftOutWithOneWarning) {
    const std::string dir = SpriteFolder("outside");
    ZQ_Common::CPixelBuffer sheet(8, 4, 0x0000FF);
    for (int y = 0; y < 4; ++y) sheet.Data()[y * sheet.Stride() / 4 + 5] = 0xFFFF0000u;  // column 5 red
    ASSERT_TRUE(sheet.SavePng(dir + "/s.png"));
    std::ofstream(dir + "/s.json") << R"({
      "red": {"x": 5, "y": 0, "width": 1, "height": 4},
      "edge": {"x": 0, "y": 0, "width": 8, "height": 4},
      "wide": {"x": 9223372036854775807, "y": 0, "width": 9223372036854775807, "height": 1},
      "low": {"x": -9223372036854775808, "y": 0, "width": 9223372036854775807, "height": 1},
      "huge": {"x": 0, "y": 0, "width": 18446744073709551615, "height": 1},
      "past": {"x": 4, "y": 1, "width": 5, "height": 1},
      "text": {"x": "0", "y": 0, "width": 1, "height": 1}})";
    SpriteSheet sprites;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(sprites.Load(dir + "/s", 1, error, warnings)) << error;
    EXPECT_EQ(sprites.Count(), 2u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("5 icons ('huge' the first) lie outside the sheet; left out"), std::string::npos)
        << warnings[0];
    const ZQ_Common::CPixelBuffer* red = sprites.Icon("red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->Width(), 1);
    EXPECT_EQ(red->GetPixel(0, 3), 0xFF0000u);
    EXPECT_EQ(sprites.Icon("edge")->GetPixel(7, 3), 0x0000FFu);
    EXPECT_EQ(sprites.Icon("wide"), nullptr);
}

TEST(SpriteSheetTest, SheetsIndexesAndIconsPastTheirLimitsAreRefusedOrNotCut) {
    // A sheet is measured from its header, before it is decoded.
    const std::string dir = SpriteFolder("limits");
    const unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0,    13,
                                      'I',  'H', 'D', 'R', 0,    0,    0x13, 0x88, 0, 0, 0x0F, 0xA0};  // 5000 x 4000
    std::ofstream(dir + "/big.png", std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    std::ofstream(dir + "/big.json") << "{}";
    std::string many = "{";
    for (size_t k = 0; k <= SpriteSheet::kMaxIcons; ++k)
        many += (k ? ",\"i" : "\"i") + std::to_string(k) + "\":{\"x\":0,\"y\":0,\"width\":1,\"height\":1}";
    std::ofstream(dir + "/many.json") << many + "}";
    ZQ_Common::CPixelBuffer(2048, 2048, 0x00FF00).SavePng(dir + "/many.png");
    std::ofstream(dir + "/deep.json") << std::string(300, '[') + std::string(300, ']');
    ZQ_Common::CPixelBuffer(2048, 2048, 0x00FF00).SavePng(dir + "/deep.png");
    const struct {
        const char* base;
        const char* error;
    } refused[] = {
        {"big", "big.png: 5000 x 4000 pixels, more than the 16777216 pixels (4096 x 4096) a sprite sheet may have"},
        {"many", "many.json: 10001 icons, more than the 10000 a sprite index may hold"},
        {"deep", "deep.json:1:257: arrays and objects nested deeper than 256 levels"},
    };
    for (const auto& r : refused) {
        SpriteSheet sprites;
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_FALSE(sprites.Load(dir + "/" + r.base, 1, error, warnings)) << r.base;
        EXPECT_EQ(error, dir + "/" + r.error);
    }
    // Icons are cut on first use within their budget: four whole 2048 x 2048 sheets fill it.
    std::ofstream(dir + "/whole.json") << R"({"a": {"x": 0, "y": 0, "width": 2048, "height": 2048},
      "b": {"x": 0, "y": 0, "width": 2048, "height": 2048}, "c": {"x": 0, "y": 0, "width": 2048, "height": 2048},
      "d": {"x": 0, "y": 0, "width": 2048, "height": 2048}, "e": {"x": 0, "y": 0, "width": 2048, "height": 2048}
      })";
    std::filesystem::copy_file(dir + "/many.png", dir + "/whole.png");
    SpriteSheet sprites;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(sprites.Load(dir + "/whole", 1, error, warnings)) << error;
    for (const char* name : {"a", "b", "c", "d"}) EXPECT_NE(sprites.Icon(name), nullptr) << name;
    EXPECT_EQ(sprites.Icon("e"), nullptr);
    EXPECT_EQ(sprites.Icon("a"), sprites.Icon("a"));  // cut once
}
