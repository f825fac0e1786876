// A Mapnik style and feature tables generated from one of our style documents.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Tiles/TileSet.h"

namespace zqbench {

/// The side-by-side benchmark's translation of a style document at one
/// style zoom into a Mapnik map document (XML), for the same features.
///
/// Our style's filters and data-driven properties are expressions Mapnik's
/// filter language cannot say, so they are evaluated here, once, with our
/// own style library: every feature that a style layer draws gets an
/// integer attribute `s<layer>` naming its look (the distinct combination
/// of colour, width, dashes, caps, joins, text size and so on it evaluates
/// to), and a text attribute `t<layer>` for labels. Each look becomes one
/// Mapnik rule filtered on that attribute, with the symbolizer holding the
/// evaluated values. Each Mapnik layer (named by the style layer's id)
/// reads only the features its style layer draws.
///
/// What cannot be carried over is listed in Differences().
class PeerStyle {
public:
    /// One feature as Mapnik receives it: its attributes (name, value).
    struct Feature {
        const zqmap::TileFeature* feature = nullptr;
        std::vector<std::pair<std::string, long long>> looks;
        std::vector<std::pair<std::string, std::string>> texts;
        /// The style layers (ids) that draw it.
        std::vector<std::string> layers;
    };
    /// The features of one source layer that at least one style layer draws.
    struct Source {
        std::vector<Feature> features;
        std::vector<std::string> keys;  // every attribute name used
    };

    /// `labels`: false leaves the symbol layers out.
    PeerStyle(const zqstyle::StyleDocument& style, const zqmap::TileSet& tiles, double styleZoom, bool labels);

    /// The Mapnik XML document: background, font set, one Style and one
    /// Layer per drawn style layer, in drawing order.
    const std::string& Xml() const { return m_xml; }
    const std::map<std::string, Source>& Sources() const { return m_sources; }
    /// What the generated style does not carry over, one line each.
    static std::vector<std::string> Differences();
    /// The spatial reference both sides share: plain longitude and latitude.
    static const char* Srs() { return "+proj=longlat +ellps=WGS84 +no_defs"; }
    /// The font set the labels use (DejaVu, then fallbacks for Thai and CJK).
    static const char* FontSet() { return "zq-fonts"; }

private:
    std::string m_xml;
    std::map<std::string, Source> m_sources;
};

}  // namespace zqbench
