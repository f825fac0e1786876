// The loop of `zqmap view`: input in, frames out, as on the device.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BlankMapWarning.h"
#include "ViewCamera.h"
#include "ViewSettings.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Scene/RouteElement.h"
#include "device/Screen.h"

namespace zqmap {

/// Drives one CZQMapObject the way a device does: input events from the
/// screen move the view through a ViewCamera, every frame is one
/// Draw(dx, dy, background) (a drag scrolls, anything else redraws in full),
/// and the finished frame is copied, with what the host lays over it, to the
/// screen. Frames are drawn only when something changed.
///
/// Keys: + and − zoom about the pointer (so does the wheel), r and R turn
/// by 15 degrees, n north up, t perspective on and off, Page Up and Page
/// Down tilt, s the next style, arrows pan by 8 pixels, h the heads-up line,
/// o the strip overlay, d drives along the route (until d again, a drag, a
/// turn, the arrows or t), q quits. A click (a press
/// and release that moved less than 4 pixels) prints the geographic point
/// under it and marks it for a second.
class ViewSession {
public:
    struct Options {
        /// Show the frame after the conversion to RGB565 a 16-bit panel gets.
        bool rgb565 = false;
        /// Print a line per frame: its kind, scroll, time and drawing calls.
        bool report = false;
        /// Sub-pixel placement (MapScene::SubPixel); whole pixels by default.
        bool subPixel = false;
        std::vector<ZQ_Common::CZQPointDouble> route;
        /// Wait for the tiles of every frame's view before drawing it, as the
        /// commands that write pictures do (for a recorded input, so that a
        /// replay draws the same frames every time). Otherwise a frame draws
        /// what is loaded, and the view is drawn again in full once the
        /// loader has caught up.
        bool waitForTiles = false;
        /// Style documents `s` steps through after the one the view starts
        /// with (loaded when first shown; one that does not load is skipped
        /// with a line saying why).
        std::vector<std::string> styles;
    };

    /// Messages go to `out`, tile warnings to `err`.
    ViewSession(StyleSources& sources, const zqstyle::StyleDocument& style, const std::string& lang,
                const ViewSettings& start, int width, int height, const Options& options, std::ostream& out,
                std::ostream& err);
    ~ViewSession();

    /// Runs until q, a closed window or the end of a recorded input; prints
    /// the final view. Returns the exit status (0).
    int Run(Screen& screen);

private:
    typedef std::chrono::steady_clock Clock;

    void Handle(const InputEvent& e);
    void HandleKey(const InputEvent& e);
    void Click(int x, int y);
    void DrawFrame();
    void Drive();
    void StopDriving();
    void Compose(ZQ_Common::CGraphics& picture);
    void Tint(ZQ_Common::CGraphics& picture);
    void HeadsUp(ZQ_Common::CGraphics& picture);
    void Mark(ZQ_Common::CGraphics& picture);
    void NextStyle();
    /// Builds the scene of a style and installs it, the route with it.
    void Show(const zqstyle::StyleDocument& style);

    StyleSources& m_sources;
    /// The sources' credit, drawn in the corner of every frame shown.
    std::string m_credit;
    /// Tiles still queued in any store.
    size_t Queued() const;
    void PrintStoreWarnings();
    std::string m_lang;
    std::unique_ptr<MapScene> m_scene;
    /// The styles shown so far (they outlive their scenes), and the cycle.
    std::deque<zqstyle::StyleDocument> m_loaded;
    std::vector<std::string> m_styleNames;
    std::vector<const zqstyle::StyleDocument*> m_styleDocs;
    size_t m_style = 0;
    ZQ_Common::CZQMapObject m_map;
    int m_width, m_height;
    Options m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    bool m_loading = false;  // tiles were still loading after the last frame
    // A blank picture is said once for the first view and once per style
    // shown, at the first frame drawn with nothing left loading.
    BlankMapWarning m_blank;
    bool m_checkBlank = true;
    RouteElement m_route;
    ViewCamera m_camera;
    bool m_quit = false;
    bool m_present = true;
    // Pointer.
    bool m_down = false;
    int m_lastX = 0, m_lastY = 0, m_pressX = 0, m_pressY = 0;
    bool m_dragged = false;
    int m_pointerX, m_pointerY;
    // The last frame.
    int m_frameDx = 0, m_frameDy = 0;
    bool m_frameFull = true;
    double m_frameMs = 0;
    unsigned long m_frameCalls = 0;
    size_t m_frames = 0;
    std::deque<Clock::time_point> m_recent;
    // What the host lays over the frame.
    bool m_headsUp = false;
    bool m_overlay = false;
    bool m_marked = false;
    ZQ_Common::CZQPointDouble m_mark;
    Clock::time_point m_markUntil;
    // Driving along the route.
    bool m_driving = false;
    double m_driven = 0;
    double m_routeLength = 0;
    Clock::time_point m_driveTick;
};

}  // namespace zqmap
