// The Bangkok sample as the benchmarks look at it.
#pragma once

#include <string>

#include "ZQMap.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "cli/ViewSettings.h"

namespace zqbench {

/// One map object showing the Bangkok sample through zqmap's display
/// elements, at a fixed view: top-down at zoom 15 over the river at the
/// Grand Palace, or the same place in perspective at zoom 16 with the
/// default tilt of 30 degrees (or at another zoom). The tiles are loaded once per process and
/// shared by every scene.
///
/// After construction one full frame has been drawn, so the labels are
/// placed and every cache is warm: what the benchmarks then time is the
/// steady state a host sees.
class BenchScene {
public:
    enum Mode { TopDown, Perspective };

    /// `style`: the style document to draw with (default styles/day.json);
    /// it must outlive the scene.
    BenchScene(int width, int height, Mode mode, const zqstyle::StyleDocument* style = nullptr);
    /// The same view at `zoom` instead of the mode's default.
    BenchScene(int width, int height, Mode mode, double zoom);
    /// The zoom a mode is drawn at unless told: 15 top-down, 16 in perspective.
    static double DefaultZoom(Mode mode) { return mode == Perspective ? 16 : 15; }
    ~BenchScene();
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;

    /// The decoded sample. Throws zqmap::ZqmapError when the tiles are
    /// missing (run scripts/fetch-sample-data.sh).
    static const zqmap::TileSet& Tiles();
    /// Where the tiles are read from: $ZQMAP_TILES, else the source tree's cache.
    static std::string TilesPath();
    /// styles/day.json of the source tree, loaded once.
    static const zqstyle::StyleDocument& DayStyle();
    /// Where styles/ and the fetched third-party styles are.
    static std::string StylePath(const std::string& name);

    ZQ_Common::CZQMapObject& Map() { return m_map; }
    zqmap::MapScene& Scene() { return m_scene; }
    const zqmap::ViewSettings& View() const { return m_view; }
    unsigned long Background() const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    /// One full frame, as the host draws it.
    void FullFrame();
    /// One frame after a scroll of (dx, dy) pixels.
    void ScrollFrame(int dx, int dy);
    /// Puts the view back where it started (a scroll sequence moves it) and
    /// draws a full frame, so that the next scroll reuses a whole picture.
    void Reset();
    /// Draws the elements of one full frame of the current view onto
    /// `surface` through the map's own renderer, exactly as Draw(0, 0) would
    /// (clear, rebuild, no cut, every element in drawing order), without
    /// touching the map's surfaces. The map's next Draw rebinds its renderer.
    void DrawFrameOnto(ZQ_Common::CGraphics& surface);

private:
    BenchScene(int width, int height, Mode mode, const zqstyle::StyleDocument* style, double zoom);

    int m_width;
    int m_height;
    zqmap::MapScene m_scene;
    ZQ_Common::CZQMapObject m_map;
    zqmap::ViewSettings m_view;
};

}  // namespace zqbench
