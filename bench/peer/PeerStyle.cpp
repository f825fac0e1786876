#include "PeerStyle.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "ZQ_Common/Style/StyleFeature.h"
#include "ZQ_Common/Style/StyleProperty.h"

namespace zqbench {

namespace {

using zqmap::TileFeature;
using zqstyle::StyleLayer;
using zqstyle::StyleProperty;

/// A decoded feature as our style library sees it (labels in English: the
/// `name_en` tag, as the engine's default language reads it).
class FeatureView : public zqstyle::StyleFeature {
public:
    const TileFeature* feature = nullptr;
    Geometry GeometryType() const override {
        switch (feature->type) {
            case TileFeature::Point: return Point;
            case TileFeature::Line: return LineString;
            case TileFeature::Polygon: return Polygon;
        }
        return Unknown;
    }
    bool Id(uint64_t& id) const override {
        if (!feature->hasId) return false;
        id = feature->id;
        return true;
    }
    bool Property(const std::string& key, zqstyle::StyleValue& out) const override {
        const auto& props = feature->properties;
        for (size_t k = 0; k < props.size(); ++k) {
            if (props[k].first != key) continue;
            const std::string& text = props[k].second;
            const TileFeature::ValueKind kind = k < feature->kinds.size() ? feature->kinds[k] : TileFeature::Text;
            if (kind == TileFeature::Number)
                out = zqstyle::StyleValue::Of(std::strtod(text.c_str(), nullptr));
            else if (kind == TileFeature::Boolean)
                out = zqstyle::StyleValue::Of(text == "true");
            else
                out = zqstyle::StyleValue::Of(text);
            return true;
        }
        return false;
    }
};

std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

std::string Colour(const zqstyle::StyleColour& c, double opacity) {
    char b[64];
    std::snprintf(b, sizeof b, "rgba(%d,%d,%d,%s)", int(c.r + 0.5), int(c.g + 0.5), int(c.b + 0.5),
                  Num(c.a * opacity).c_str());
    return b;
}

std::string FontSetOf(const std::string& face) { return std::string(PeerStyle::FontSet()) + "-" + face; }

/// The symbolizer one feature evaluates to in one style layer, as XML; empty
/// when the feature draws nothing there.
std::string Symbolizer(const StyleLayer& l, const zqstyle::StyleContext& c, const FeatureView& f,
                       std::set<std::string>& faces, std::string& text) {
    const TileFeature::Type t = f.feature->type;
    if (l.type == StyleLayer::Fill) {
        if (t != TileFeature::Polygon) return "";
        const double opacity = l.Number(StyleProperty::FillOpacity, c, &f);
        const zqstyle::StyleColour colour = l.Colour(StyleProperty::FillColor, c, &f);
        if (opacity * colour.a <= 0) return "";
        return "<PolygonSymbolizer fill=\"" + Colour(colour, opacity) + "\"/>";
    }
    if (l.type == StyleLayer::Line) {
        if (t == TileFeature::Point) return "";
        const double width = l.Number(StyleProperty::LineWidth, c, &f);
        const double gap = l.Number(StyleProperty::LineGapWidth, c, &f);
        const double opacity = l.Number(StyleProperty::LineOpacity, c, &f);
        const zqstyle::StyleColour colour = l.Colour(StyleProperty::LineColor, c, &f);
        if (width <= 0 || opacity * colour.a <= 0) return "";
        // A casing (line-gap-width) is one line each side of the gap; the
        // line over it covers the gap, so one stroke as wide as both does.
        const double stroke = gap > 0 ? gap + 2 * width : width;
        std::string s =
            "<LineSymbolizer stroke=\"" + Colour(colour, opacity) + "\" stroke-width=\"" + Num(stroke) + "\"";
        static const char* caps[] = {"butt", "round", "square"};
        static const char* joins[] = {"bevel", "round", "miter"};
        const int cap = l.EnumIndex(StyleProperty::LineCap, c, &f), join = l.EnumIndex(StyleProperty::LineJoin, c, &f);
        if (cap >= 0 && cap < 3) s += std::string(" stroke-linecap=\"") + caps[cap] + "\"";
        if (join >= 0 && join < 3) s += std::string(" stroke-linejoin=\"") + joins[join] + "\"";
        const zqstyle::StyleValue dash = l.Value(StyleProperty::LineDasharray, c, &f);
        if (dash.kind == zqstyle::StyleValue::Array && dash.count >= 2) {
            // The style's dashes are in line widths, Mapnik's in pixels.
            std::string d;
            for (size_t i = 0; i < dash.count; ++i)
                d += (i ? "," : "") + Num(std::max(0.0, dash.items[i].number) * width);
            s += " stroke-dasharray=\"" + d + "\"";
        }
        return s + "/>";
    }
    if (l.type == StyleLayer::Symbol) {
        text = l.Text(StyleProperty::TextField, c, &f);
        if (text.empty()) return "";
        const int placement = l.EnumIndex(StyleProperty::SymbolPlacement, c, &f);
        const bool along = placement != 0;
        if (along ? t == TileFeature::Point : t != TileFeature::Point) return "";
        const double size = l.Number(StyleProperty::TextSize, c, &f);
        const double opacity = l.Number(StyleProperty::TextOpacity, c, &f);
        std::string face = "DejaVu Sans Book";
        const zqstyle::StyleValue fonts = l.Value(StyleProperty::TextFont, c, &f);
        if (fonts.kind == zqstyle::StyleValue::Array && fonts.count > 0 &&
            fonts.items[0].kind == zqstyle::StyleValue::String)
            face.assign(fonts.items[0].text, fonts.items[0].length);
        faces.insert(face);
        std::string s = "<TextSymbolizer fontset-name=\"" + FontSetOf(face) + "\" size=\"" + Num(size) + "\" fill=\"" +
                        Colour(l.Colour(StyleProperty::TextColor, c, &f), opacity) + "\" halo-fill=\"" +
                        Colour(l.Colour(StyleProperty::TextHaloColor, c, &f), opacity) + "\" halo-radius=\"" +
                        Num(l.Number(StyleProperty::TextHaloWidth, c, &f)) + "\"";
        if (along) {
            s += " placement=\"line\" spacing=\"" + Num(l.Number(StyleProperty::SymbolSpacing, c, &f)) +
                 "\" max-char-angle-delta=\"45\"";
        } else {
            const zqstyle::StyleValue off = l.Value(StyleProperty::TextOffset, c, &f);
            if (off.kind == zqstyle::StyleValue::Array && off.count == 2)
                s += " dx=\"" + Num(off.items[0].number * size) + "\" dy=\"" + Num(off.items[1].number * size) + "\"";
            s += " wrap-width=\"" + Num(l.Number(StyleProperty::TextMaxWidth, c, &f) * size) + "\"";
        }
        return s + ">[@]</TextSymbolizer>";
    }
    return "";
}

}  // namespace

PeerStyle::PeerStyle(const zqstyle::StyleDocument& style, const zqmap::TileSet& tiles, double styleZoom, bool labels) {
    const zqstyle::StyleContext c(styleZoom);
    FeatureView view;
    // Per source layer, each decoded feature's index into Source::features.
    std::map<std::string, std::map<const TileFeature*, size_t>> index;
    std::set<std::string> faces;
    std::ostringstream styles, layers;
    std::string background = "#FFFFFF";
    const std::vector<StyleLayer>& all = style.Layers();
    for (size_t i = 0; i < all.size(); ++i) {
        const StyleLayer& l = all[i];
        if (!l.VisibleAt(styleZoom)) continue;
        if (l.type == StyleLayer::Background) {
            background =
                Colour(l.Colour(StyleProperty::BackgroundColor, c), l.Number(StyleProperty::BackgroundOpacity, c));
            continue;
        }
        if (l.type != StyleLayer::Fill && l.type != StyleLayer::Line && !(labels && l.type == StyleLayer::Symbol))
            continue;
        const std::string look = "s" + std::to_string(i), label = "t" + std::to_string(i);
        std::map<std::string, size_t> looks;  // symbolizer XML → look number
        Source& source = m_sources[l.sourceLayer];
        auto& where = index[l.sourceLayer];
        for (const zqmap::DecodedTile& tile : tiles.Tiles()) {
            const zqmap::TileLayer* tl = tile.Layer(l.sourceLayer);
            if (!tl) continue;
            for (const TileFeature& feature : tl->features) {
                view.feature = &feature;
                if (!l.Matches(c, view)) continue;
                std::string text;
                const std::string sym = Symbolizer(l, c, view, faces, text);
                if (sym.empty()) continue;
                const size_t n = looks.emplace(sym, looks.size() + 1).first->second;
                auto at = where.find(&feature);
                if (at == where.end()) {
                    at = where.emplace(&feature, source.features.size()).first;
                    source.features.emplace_back();
                    source.features.back().feature = &feature;
                }
                Feature& out = source.features[at->second];
                out.looks.emplace_back(look, static_cast<long long>(n));
                out.layers.push_back(l.id);
                if (l.type == StyleLayer::Symbol) out.texts.emplace_back(label, text);
            }
        }
        if (looks.empty()) continue;
        source.keys.push_back(look);
        if (l.type == StyleLayer::Symbol) source.keys.push_back(label);
        styles << "<Style name=\"" << l.id << "\">\n";
        for (const auto& lk : looks) {
            std::string sym = lk.first;
            const size_t at = sym.find("[@]");
            if (at != std::string::npos) sym.replace(at, 3, "[" + label + "]");
            styles << "  <Rule><Filter>[" << look << "] = " << lk.second << "</Filter>" << sym << "</Rule>\n";
        }
        styles << "</Style>\n";
        layers << "<Layer name=\"" << l.id << "\" srs=\"" << Srs() << "\"><StyleName>" << l.id
               << "</StyleName></Layer>\n";
    }
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Map srs=\"" << Srs() << "\" background-color=\"" << background
        << "\">\n";
    for (const std::string& face : faces) {
        xml << "<FontSet name=\"" << FontSetOf(face) << "\"><Font face-name=\"" << face << "\"/>";
        // The engine's text falls back through fontconfig; these are the
        // faces it finds for the sample's Thai and Chinese names.
        for (const char* fallback : {"Loma Regular", "Noto Sans CJK JP Regular"})
            if (face != fallback) xml << "<Font face-name=\"" << fallback << "\"/>";
        xml << "</FontSet>\n";
    }
    xml << styles.str() << layers.str() << "</Map>\n";
    m_xml = xml.str();
}

std::vector<std::string> PeerStyle::Differences() {
    return {
        "Our style's filters and data-driven values are expressions Mapnik's filter language cannot say; they are "
        "evaluated once with our style library, and each Mapnik layer holds the features its style layer draws, with "
        "one rule per distinct look (colour, width, dashes, caps, joins, text size, font, halo) tested on one integer "
        "attribute.",
        "A casing (`line-gap-width`) is one stroke as wide as the gap and both sides, under the line that covers the "
        "gap.",
        "No icons: Mapnik draws the symbol layers' labels but not their sprite images (the engine draws both); symbol "
        "layers without text (one-way arrows) are left out.",
        "Label priority: Mapnik places labels in layer order, then feature order; the engine by label priority and "
        "`symbol-sort-key`. Point labels: `text-anchor` is not carried over, `text-offset` becomes dx / dy and "
        "`text-max-width` a wrap width. Both fall back to Thai and CJK fonts for names DejaVu lacks.",
        "Mapnik draws with AGG into 8-bit RGBA; the engine through its drawing library onto a 32-bit surface.",
    };
}

}  // namespace zqbench
