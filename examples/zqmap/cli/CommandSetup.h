// The set-up the map commands share: help, options, picture, language,
// style, tiles and view.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ViewSettings.h"
#include "ZQ_Common/Scene/StyleSources.h"
#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/TileStore.h"

namespace zqmap {

/// One command's set-up, step by step in the order the command needs it,
/// so that every mistake on the command line is reported before a file is
/// read. The steps a command does not need it leaves out.
///
/// Without --tiles the tiles are the style's own source when it names local
/// tiles (a path relative to the style's folder, or an mbtiles:// URL), else
/// $ZQMAP_TILES, else the sample. The view the options leave open comes
/// from the data when the store opens (see OpenStore).
class CommandSetup {
public:
    /// With --help or -h among `args`, prints the command's help to `out`
    /// and parses nothing (HelpShown); else parses `args` (a mistake throws
    /// a usage error).
    CommandSetup(const std::string& command, const std::string& summary,
                 const std::vector<CommandLine::Option>& options, const std::vector<std::string>& args,
                 std::ostream& out);

    bool HelpShown() const { return !m_line; }
    const CommandLine& Line() const { return *m_line; }

    /// --size, `width` x `height` when not given.
    void ReadSize(int width = 800, int height = 480);
    /// The picture's size when the screen decides it (a framebuffer).
    void SetSize(int width, int height) {
        m_width = width;
        m_height = height;
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    /// --lang, one of the languages the tiles carry (default en).
    const std::string& ReadLanguage();
    const std::string& Language() const { return m_lang; }
    /// --out as a file (OutputPath::File), `fallback` when not given.
    std::string OutputFile(const std::string& fallback) const;
    /// --out as a folder of pictures (OutputPath::Folder), made here.
    std::string OutputFolder(const std::string& fallback) const;
    /// --center, --zoom, --scale, --rotate, --3d and --tilt, checked before
    /// any tile is read.
    void ReadView(double defaultZoom);

    /// --style (default: the day style of the data folder), one warning
    /// line per problem to `err`. A style that cannot be read is a data error.
    const zqstyle::StyleDocument& LoadStyle(std::ostream& err);
    const zqstyle::StyleDocument& Style() const { return *m_style; }
    /// The tiles to read (see the class); a default that is missing is a
    /// data error naming the path and, for the sample, how to fetch it.
    std::string TilesPath() const;
    /// Opens the tiles in a store with a cache of --cache-mb MiB (default
    /// 64), within the zooms the style's source names. `loaderThread`
    /// false: tiles load only when the host waits for them. Completes the
    /// view read by ReadView: without --center and --zoom (or --scale) the
    /// sample's river at the default zoom when the data holds it, else the
    /// centre and zoom the data names, else the data's bounds fitted into
    /// the picture at a zoom the data has; without one of them, the data's
    /// centre (DefaultCenter) or the zoom it names.
    TileStore& OpenStore(bool loaderThread);
    /// The store the view is completed from: OpenStore's, or the first
    /// vector source's of OpenSources.
    TileStore& Store() { return *m_primary; }
    /// Opens the style's own sources, each in a store of its own (see
    /// StyleSources: local vector and raster tiles, GeoJSON; relative paths
    /// and local:// against the style's folder). When a layer reads a vector
    /// source that did not open, or with --tiles (which serves every vector
    /// source), the tiles of OpenStore serve those. The credit drawn is
    /// --attribution's ("off": none), else the sources' own (the sample's:
    /// © OpenStreetMap contributors). Completes the view like OpenStore.
    StyleSources& OpenSources(bool loaderThread);
    /// Decodes every tile into `tiles`, one warning line per skipped tile.
    void LoadTiles(TileSet& tiles, std::ostream& err) const;

    const ViewSettings& View() const { return m_view; }

    /// The view that shows `bounds` whole in a picture of `width` x
    /// `height` at the largest of `zooms` (ascending) at which it fits, or
    /// the smallest when it fits at none; `scale` of the view's zoom.
    static ViewSettings FitBounds(const ZQ_Common::CZQRectDouble& bounds, const std::vector<int>& zooms, int width,
                                  int height);

private:
    void CompleteView();

    std::optional<CommandLine> m_line;
    int m_width = 800, m_height = 480;
    std::string m_lang = "en";
    bool m_viewRead = false;
    bool m_hasCenter = false;
    ViewSettings m_view;
    std::optional<zqstyle::StyleDocument> m_style;
    std::unique_ptr<TileStore> m_store;
    std::unique_ptr<StyleSources> m_sources;
    TileStore* m_primary = nullptr;
};

}  // namespace zqmap
