// What the commands share: their common options and how they read them.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ViewSettings.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Scene/StyleSources.h"
#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/TileStore.h"

namespace zqmap {

typedef CommandLine::Option Option;

/// Options several commands take, with one wording each.
extern const Option kTiles, kCenter, kZoom, kScale, kSize, kRotate, kLang, kTilt, kCacheMb, kStyle, kAttribution;

double Milliseconds(std::chrono::steady_clock::duration d);
bool Exists(const std::string& path);
/// True when the arguments ask for the command's help.
bool WantsHelp(const std::vector<std::string>& args);
/// Opens and decodes --tiles, printing a warning line per skipped tile.
void LoadTiles(const CommandLine& cl, TileSet& tiles, std::ostream& err, const zqstyle::StyleDocument* style = nullptr);
/// Opens --tiles in a tile store with a cache of --cache-mb MiB (default 64).
/// `loaderThread` false: tiles load only when the host waits for them.
/// Without --tiles: the style's own source when it names local tiles (a
/// path, relative to the style's folder, or an mbtiles:// URL), else the
/// default tiles.
std::unique_ptr<TileStore> OpenStore(const CommandLine& cl, bool loaderThread = true,
                                     const zqstyle::StyleDocument* style = nullptr);
/// The style's sources, each in a store with a cache of --cache-mb MiB:
/// the vector sources it names as local data (folders, MBTiles, PMTiles,
/// tile templates; relative paths and local:// against the style's folder)
/// and its GeoJSON sources. --tiles, or else the default tiles (OpenStore),
/// serve the vector sources not opened (all of them with --tiles). The
/// credit is --attribution's (none for "off"), else the sources' own.
std::unique_ptr<StyleSources> OpenSources(const CommandLine& cl, bool loaderThread,
                                          const zqstyle::StyleDocument& style);
/// Reads --style (default: the day style of the data folder), printing one
/// warning line per problem. A style that cannot be read is a data error.
zqstyle::StyleDocument LoadStyle(const CommandLine& cl, std::ostream& err);
/// Prints the scene's warnings (a missing sprite, icons it lacks).
void PrintWarnings(const MapScene& scene, std::ostream& err);
/// Loads the tiles of the map's view (its matrices brought up to date
/// first) and waits for them, printing a warning line per skipped tile. A
/// command that writes pictures draws each frame complete this way; an
/// interactive host would not wait. Throws a data error when the view has
/// tiles but none of them decodes.
void LoadView(ZQ_Common::CZQMapObject& map, TileStore& store, std::ostream& err);
/// The same for every store of the sources.
void LoadView(ZQ_Common::CZQMapObject& map, StyleSources& sources, std::ostream& err);
/// Prints and forgets the store's warnings.
void PrintWarnings(TileStore& store, std::ostream& err);
/// --lang, checked against the languages the tiles carry.
std::string Language(const CommandLine& cl);
/// --size, 800 x 480 by default.
void PictureSize(const CommandLine& cl, int& w, int& h);
/// The sample's river when it lies inside the data, else the data's middle.
ZQ_Common::CZQPointDouble DefaultCenter(const TileSet& tiles);
/// The same from the source's description: the sample's river when the
/// bounds hold it, else the centre the source names, else its middle.
ZQ_Common::CZQPointDouble DefaultCenter(const SourceInfo& info);
/// Centre, scale, rotation and perspective from the options, checked
/// before any tile is read. Without --center, `hasCenter` is false and the
/// caller takes the data's default centre (then calls CheckScale).
ViewSettings ReadView(const CommandLine& cl, double defaultZoom, bool& hasCenter);
/// The view's pixel coordinates of the centre must stay far inside the
/// int32 range the view converts into.
void CheckScale(const CommandLine& cl, const ViewSettings& v);
/// The centre when --center is not given, and the scale check.
void Complete(const CommandLine& cl, const TileSet& tiles, bool hasCenter, ViewSettings& v);
/// The same from a store; the zoom the source names is the default when
/// neither --zoom nor --scale is given and the source names one.
void Complete(const CommandLine& cl, const TileStore& store, bool hasCenter, ViewSettings& v);
/// The view in words, for the line each command prints.
std::string Describe(const ViewSettings& v);
/// dir/frame-NNN.png
std::string FramePath(const std::string& dir, size_t k);

}  // namespace zqmap
