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
/// The data's default centre: the sample's river when the source's
/// bounds hold it, else the centre the source names, else its middle.
ZQ_Common::CZQPointDouble DefaultCenter(const SourceInfo& info);
/// The view in words, for the line each command prints.
std::string Describe(const ViewSettings& v);
/// dir/frame-NNN.png
std::string FramePath(const std::string& dir, size_t k);

}  // namespace zqmap
