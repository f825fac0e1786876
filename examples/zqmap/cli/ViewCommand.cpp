#include "ViewCommand.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "CommandSetup.h"
#include "InstallPaths.h"
#include "OutputPath.h"
#include "RouteSupport.h"
#include "ViewSession.h"
#include "ZQ_Common/Tiles/ZqmapError.h"
#include "device/FramebufferScreen.h"
#ifdef ZQMAP_HAVE_SDL
#  include "device/SdlScreen.h"
#endif

namespace zqmap {

const std::vector<Option>& ViewOptions() {
    static const std::vector<Option> o = {
        kTiles,
        kCenter,
        {"zoom", "Z", "zoom level, 0 to 22 (default 15; see --center)"},
        kScale,
        {"size", "WxH", "the screen in pixels (default 480x272; a framebuffer device gives its own)"},
        kRotate,
        {"3d", "", "start in perspective"},
        kTilt,
        kLang,
        kStyle,
        kCacheMb,
        kRoute,
        {"zoom-pixels", "N", "show each pixel as N x N in the window (default 1, up to 8)"},
        {"rgb565", "", "show the frame as a 16-bit RGB565 panel gets it"},
        {"fbdev", "PATH", "draw on a Linux framebuffer (/dev/fbN), or into a regular file standing in for one"},
        {"fb-format", "FORMAT", "pixel format of a framebuffer file: rgb565 (default) or xrgb8888"},
        {"fb-stride", "BYTES", "bytes per row of a framebuffer file (default: the row's pixels, packed)"},
        {"input", "PATH", "touch or mouse input for --fbdev: /dev/input/eventN, or a file recorded from one"},
        {"report", "", "print a line per frame: full or scrolled, time, drawing calls"},
        {"sub-pixel", "",
         "lines, fills and circles placed to 1/64 pixel, lines at their exact widths "
         "(default: whole pixels, the device's pictures)"},
        kAttribution};
    return o;
}

namespace {

// Used twice: at the end of the help text and as the greeting printed before the session starts.
const char* const kKeys =
    "Drag to move the map; wheel or + and - zoom about the pointer; r and R turn, n north up; t perspective,\n"
    "Page Up and Page Down tilt; s next style; arrows pan by 8 pixels; click prints the point under it;\n"
    "h heads-up line (frame time, full or scrolled, fps, drawing calls); o tints what the last frame redrew;\n"
    "d drives along the route; q or closing the window quits.";

/// The styles of the data folder (styles/*.json, then the fetched
/// styles/third-party/*/style.json), each in name order, but `current`.
std::vector<std::string> OtherStyles(const std::string& current) {
    std::vector<std::string> own, third;
    const std::string data = InstallPaths::DataDirectory();
    std::error_code ec;
    // Without a data folder there is nothing to switch to, and the search below would otherwise
    // look in a relative "styles" folder.
    if (data.empty()) return {};
    const std::filesystem::path folder = std::filesystem::path(data) / "styles";
    // With the error code, a folder that cannot be opened gives an empty loop and no exception, so
    // a missing third-party folder is harmless. The iterator does not descend, hence the second
    // loop for the nested styles.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") own.push_back(entry.path().string());
    for (const auto& entry : std::filesystem::directory_iterator(folder / "third-party", ec)) {
        const std::filesystem::path style = entry.path() / "style.json";
        if (std::filesystem::is_regular_file(style, ec)) third.push_back(style.string());
    }
    // Each group is sorted by itself before they are joined, because directory order is
    // unspecified and one sort over the joined list would mix the groups.
    std::sort(own.begin(), own.end());
    std::sort(third.begin(), third.end());
    own.insert(own.end(), third.begin(), third.end());
    std::vector<std::string> others;
    // Compares the files, not the spelling of their paths, so a relative path or a link to the
    // current style is recognised too. When the comparison fails, the result is false and the
    // style stays in the list.
    for (const std::string& s : own)
        if (!std::filesystem::equivalent(s, current, ec)) others.push_back(s);
    return others;
}

}  // namespace

int ViewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandSetup setup("view",
                       "Shows the map in a window that stands for the device's screen (SDL2), or on a Linux "
                       "framebuffer, and drives it as a device does: a drag scrolls with the partial redraw, every "
                       "other change draws a full frame.\n" +
                           std::string(kKeys),
                       ViewOptions(), args, out);
    if (setup.HelpShown()) return 0;
    const CommandLine& cl = setup.Line();
    setup.ReadSize(480, 272);
    int w = setup.Width(), h = setup.Height();
    const int zoomPixels = cl.Integer("zoom-pixels", 1, 1, 8);
    const std::string& lang = setup.ReadLanguage();
    const std::string fbdev = cl.Text("fbdev", "");
    if (!cl.Has("fbdev"))
        for (const char* name : {"fb-format", "fb-stride", "input"})
            if (cl.Has(name)) cl.Fail(std::string("--") + name + " needs --fbdev");
    const std::string format = cl.Text("fb-format", "rgb565");
    if (format != "rgb565" && format != "xrgb8888")
        cl.Fail("unknown --fb-format '" + format + "' (rgb565 or xrgb8888)");
    const int stride = cl.Integer("fb-stride", 0, 0, 1 << 20);
    // A row starts on a whole pixel: an odd stride would misalign every other row's pixels.
    const int pixelBytes = format == "rgb565" ? 2 : 4;
    if (stride % pixelBytes != 0)
        cl.Fail("--fb-stride " + std::to_string(stride) + " is not a whole number of " + format + " pixels (" +
                std::to_string(pixelBytes) + " bytes each)");
    setup.ReadView(15);

    // The screen first: without a display nothing else is worth loading.
    std::unique_ptr<Screen> screen;
    bool recorded = false;
    if (cl.Has("fbdev")) {
        // A regular file standing in for a framebuffer is an output like any other.
        OutputPath::File(fbdev, true);
        std::unique_ptr<FramebufferScreen> fb(new FramebufferScreen(
            fbdev, w, h, format == "xrgb8888" ? FramebufferScreen::XRGB8888 : FramebufferScreen::RGB565, stride));
        w = fb->Width();
        h = fb->Height();
        if (cl.Has("input")) recorded = fb->OpenInput(cl.Text("input", ""));
        screen = std::move(fb);
    } else {
#ifdef ZQMAP_HAVE_SDL
        screen.reset(new SdlScreen(w, h, zoomPixels, "zqmap view"));
#else
        (void)zoomPixels;
        throw ZqmapError(ZqmapError::Usage,
                         "zqmap view: no display: this zqmap was built without SDL2 (libsdl2-dev); use --fbdev");
#endif
    }
    const zqstyle::StyleDocument& style = setup.LoadStyle(err);
    // The data's default view fits the screen, which a framebuffer sizes.
    setup.SetSize(w, h);
    StyleSources& sources = setup.OpenSources(true);
    TileStore& store = setup.Store();
    ViewSession::Options options;
    options.rgb565 = cl.Has("rgb565");
    options.report = cl.Has("report");
    options.subPixel = cl.Has("sub-pixel");
    options.route = LoadRoute(cl, store, err);
    options.waitForTiles = recorded;
    options.styles = OtherStyles(style.File());
    ViewSession session(sources, style, lang, setup.View(), w, h, options, out, err);
    if (!cl.Has("fbdev") || !cl.Has("input")) out << kKeys << "\n" << std::flush;
    return session.Run(*screen);
}

}  // namespace zqmap
