// zqmap view for real: the SDL window under an Xvfb server the test starts
// (dragged with xdotool, photographed with ImageMagick's import, closed as
// a window manager closes it), and the framebuffer loop on a regular file
// with a recorded evdev drag.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "FixtureTiles.h"
#include "SampleTiles.h"
#include "WindowCloser.h"
#include "ZQMap.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/TileStore.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZqmapRun.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/ViewSession.h"
#include "cli/ViewSettings.h"
#include "device/EvdevInput.h"
#include "device/FramebufferScreen.h"
#include "output/FrameWriter.h"

namespace fs = std::filesystem;
using ZQ_Common::CGraphics;
using ZQ_Common::CPixelBuffer;
using ZQ_Common::CZQPointDouble;

namespace {

using Outcome = zqmaptest::ZqmapRun::Outcome;

Outcome Zqmap(const std::vector<std::string>& args) { return zqmaptest::ZqmapRun::Run(args); }

fs::path Scratch(const std::string& name) { return zqmaptest::ZqmapRun::Scratch("zqmap-view", name); }

// A file that is missing or empty gives an empty string, so the polling helpers can read a report
// before the child has created it.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shell's own command -v looks the tool up and its output is discarded; only the exit status
// counts, 0 when the tool was found.
bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

using Clock = std::chrono::steady_clock;

/// A child process with standard output and error in files.
class Process {
public:
    // Starts argv[0], looked up on PATH, with standard input from /dev/null. An env entry
    // "NAME=value" sets that variable in the child and a bare "NAME" removes it; the rest of the
    // environment is inherited. A non-negative extraFd appears in the child as descriptor 3.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& out,
            const fs::path& err, int extraFd = -1) {
        m_pid = fork();
        if (m_pid == 0) {
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = ::open("/dev/null", O_RDONLY);
            dup2(in, 0);
            dup2(o, 1);
            dup2(e, 2);
            if (extraFd >= 0) dup2(extraFd, 3);
            for (const std::string& kv : env) {
                // Split at the first '=', so a value may hold further ones. In "DISPLAY=:99" eq is
                // 7, the name is the 7 characters before it and the value is ":99".
                const size_t eq = kv.find('=');
                if (eq == std::string::npos)
                    unsetenv(kv.c_str());
                else
                    setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
            }
            // execvp wants an array of char* ended by a null pointer. The pointers refer into
            // argv's strings, which stay unchanged until the exec replaces the process.
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            // Reached only when execvp failed. _exit ends the forked copy without running the test
            // program's exit handlers or flushing its copied stdio buffers a second time; 127 is
            // the shell's status for a command not found.
            _exit(127);
        }
    }
    // A child that Wait has not reaped is killed and then waited for, so none outlives the test or
    // stays a zombie. Once it is reaped, m_done stops the signal, because the system may have
    // given the same pid to another process.
    ~Process() {
        if (m_pid > 0 && !m_done) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    /// The exit status, or −1 when it has not ended within `seconds`.
    int Wait(double seconds) {
        // Polls every 20 ms with WNOHANG, so a hanging child costs the given time at most. Death
        // by a signal is reported as a shell does, 128 plus its number: SIGKILL gives 137. After
        // −1 the child still runs and the destructor ends it. A status can be collected once; a
        // later call finds no child and waits out its time.
        const Clock::time_point end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_done = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    // Set once the child is reaped, from when m_pid no longer belongs to this object.
    bool m_done = false;
};

/// An Xvfb server on a free display, for the life of the object.
class XServer {
public:
    // Xvfb picks a free display itself and writes its number and a newline to descriptor 3, the
    // write end of the pipe. Reading that line therefore also waits until the server is ready.
    // When the pipe or the server fails, the display name stays empty, which the tests check
    // before going on.
    explicit XServer(const fs::path& dir) {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_server.reset(new Process({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {},
                                   dir / "xvfb.out", dir / "xvfb.err", fds[1]));
        // The parent must give up its own write end: while it is open, the read below would never
        // see the end of the pipe if Xvfb died without writing a number.
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        // The digits "99" become ":99", the form DISPLAY takes.
        if (!number.empty()) m_display = ":" + number;
    }
    const std::string& Display() const { return m_display; }

private:
    // Owns the server process; destroying it kills Xvfb. A client declared after the XServer in
    // the same scope is therefore ended before its display goes away.
    std::unique_ptr<Process> m_server;
    std::string m_display;
};

/// Runs a shell command under the display; its standard output.
std::string Shell(const std::string& display, const std::string& command) {
    // Bounded: a window that never shows must fail the test, not hang it.
    const std::string line = "DISPLAY=" + display + " timeout 30 sh -c '" + command + "'";
    // The command travels inside single quotes, so it must contain none itself; double quotes are
    // fine, as in the window name searched for below. A failed popen or a timeout shows up as
    // missing output, not as an error.
    std::string out;
    if (FILE* p = popen(line.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

/// Frames the view reported so far (its --report lines).
size_t Frames(const fs::path& out) {
    const std::string text = ReadAll(out);
    size_t n = 0;
    // Only "frame " at the start of a line counts. The search needs a newline before it and so
    // misses a report's very first line, which the comparison below adds: "frame 1: …\nframe 2: …"
    // gives 1 + 1 = 2.
    for (size_t at = text.find("\nframe "); at != std::string::npos; at = text.find("\nframe ", at + 1)) ++n;
    return n + (text.compare(0, 6, "frame ") == 0);
}

/// Waits until the view has drawn at least `min` frames and then no new one for half a second.
bool Settled(const fs::path& out, size_t min, double seconds = 20) {
    // The quiet time starts anew whenever the count changes. Half a second of quiet also passes
    // before a reaction has begun, so callers give as min the count they had before the action
    // plus the frames they expect. False means the deadline passed first.
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    size_t last = 0;
    Clock::time_point since = Clock::now();
    while (Clock::now() < end) {
        const size_t n = Frames(out);
        if (n != last) {
            last = n;
            since = Clock::now();
        } else if (n >= min && Clock::now() - since > std::chrono::milliseconds(500)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

/// The arguments after "render it with: zqmap render " in the view's last lines.
std::vector<std::string> FinalView(const std::string& out) {
    const std::string marker = "render it with: zqmap render ";
    // The last occurrence is taken, and without the marker the result is empty. The text up to the
    // end of that line is split at white space, so no argument may contain a space. A last line
    // without a newline is read to the end of the text.
    const size_t at = out.rfind(marker);
    std::vector<std::string> args;
    if (at == std::string::npos) return args;
    std::istringstream s(out.substr(at + marker.size(), out.find('\n', at) - at - marker.size()));
    for (std::string a; s >> a;) args.push_back(a);
    return args;
}

int Channel(unsigned long c, int shift) { return static_cast<int>((c >> shift) & 255); }

/// Pixels where any channel differs by more than `tolerance`.
size_t Differing(const CPixelBuffer& a, const CPixelBuffer& b, int tolerance) {
    // The loops take their bounds from a, so b should be the same size. A pixel counts once
    // however many of its channels differ, hence the break; bits above the three colour channels
    // are not looked at.
    size_t n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const unsigned long p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            for (int shift = 0; shift <= 16; shift += 8)
                if (std::abs(Channel(p, shift) - Channel(q, shift)) > tolerance) {
                    ++n;
                    break;
                }
        }
    return n;
}

// A false result makes the calling test return early, so a machine without these tools does not
// fail it. The message names the first tool that is missing.
bool HaveWindowTools() {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!OnPath(tool)) {
            std::cout << "[  SKIPPED ] " << tool << " is not installed (scripts/setup.sh installs it)\n";
            return false;
        }
    return true;
}

void WriteEvent(std::ofstream& out, int type, int code, int value) {
    struct input_event ev;
    // Zeroing everything first gives the event a timestamp of 0 and leaves no undefined bytes in
    // the file. The struct is written in this machine's own layout, so the view reading the
    // recording must be built with the same one.
    std::memset(&ev, 0, sizeof ev);
    ev.type = static_cast<unsigned short>(type);
    ev.code = static_cast<unsigned short>(code);
    ev.value = value;
    out.write(reinterpret_cast<const char*>(&ev), sizeof ev);
}

/// A full frame of the default view of the sample, as the view command draws it first.
CGraphics DefaultFrame(const std::string& sample, int w, int h) {
    zqmap::TileStore::Settings settings;
    settings.loaderThread = false;
    zqmap::TileStore store(zqmap::TileSource::Open(sample), settings);
    zqmap::MapScene scene(store, zqmaptest::SampleTiles::DayStyle(), "en");
    scene.KeepClear(zqmap::FrameWriter::AttributionBox(w, h, "\u00A9 OpenStreetMap contributors"));
    ZQ_Common::CZQMapObject map(w, h);
    scene.Install(map);
    zqmap::ViewSettings v;
    v.center = CZQPointDouble(zqmap::Commands::kSampleLon, zqmap::Commands::kSampleLat);
    v.scale = zqmap::WebMercator::ScaleForZoom(15);
    v.Apply(map);
    std::ostringstream warnings;
    zqmap::LoadView(map, store, warnings);
    map.Draw(0, 0, scene.Background(map));
    CGraphics picture = zqmap::FrameWriter::Compose(map, "\u00A9 OpenStreetMap contributors");
    scene.Remove(map);
    return picture;
}

}  // namespace

TEST(ZqmapView, WindowIsDraggedShowsTheStripsAndMatchesARenderOfItsView) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample) || !HaveWindowTools()) return;
    const fs::path dir = Scratch("window");
    XServer x(dir);
    ASSERT_FALSE(x.Display().empty()) << ReadAll(dir / "xvfb.err");
    Process view({ZQMAP_BINARY, "view", "--tiles", sample, "--report"}, {"DISPLAY=" + x.Display()}, dir / "view.out",
                 dir / "view.err");
    const std::string id = Shell(x.Display(), "xdotool search --sync --onlyvisible --name \"zqmap view\" | head -n 1");
    ASSERT_FALSE(id.empty()) << ReadAll(dir / "view.err");
    ASSERT_TRUE(Settled(dir / "view.out", 1)) << ReadAll(dir / "view.err");

    // A drag of 10 moves by (−7, 4), the finger kept down: the map follows
    // the pointer, frame by frame.
    std::string drag = "xdotool mousemove --window " + id + " 300 150 mousedown 1";
    for (int k = 1; k <= 10; ++k)
        drag += " sleep 0.03 mousemove --window " + id + " " + std::to_string(300 - 7 * k) + " " +
                std::to_string(150 + 4 * k);
    Shell(x.Display(), drag);
    ASSERT_TRUE(Settled(dir / "view.out", 2));
    // Every frame of the drag was a scroll, and the scrolls add up to the drag.
    const std::string report = ReadAll(dir / "view.out");
    const std::regex line(": (full|scrolled) (-?[0-9]+),(-?[0-9]+) ");
    int sx = 0, sy = 0, full = 0;
    for (std::sregex_iterator it(report.begin(), report.end(), line), end; it != end; ++it) {
        full += (*it)[1] == "full";
        sx += std::stoi((*it)[2]);
        sy += std::stoi((*it)[3]);
    }
    EXPECT_EQ(full, 1) << report;  // the first frame
    // The program counts the drawing library's calls into cairo: a full frame of the sample makes hundreds.
    std::smatch calls;
    ASSERT_TRUE(std::regex_search(report, calls, std::regex("frame 1: full 0,0 [0-9.]+ ms ([0-9]+) calls"))) << report;
    EXPECT_GT(std::stoul(calls[1]), 100u) << report;
    EXPECT_EQ(sx, -70) << report;
    EXPECT_EQ(sy, 40) << report;
    Shell(x.Display(), "import -window " + id + " " + (dir / "dragged.png").string());

    // o tints what the last frame drew anew: the right strip and the top rows
    // (the heads-up line is off).
    Shell(x.Display(), "xdotool key o");
    CPixelBuffer dragged, tinted;
    ASSERT_TRUE(dragged.LoadPng((dir / "dragged.png").string()));
    ASSERT_EQ(dragged.Width(), 480);
    ASSERT_EQ(dragged.Height(), 272);
    bool shown = false;
    for (int attempt = 0; attempt < 40 && !shown; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Shell(x.Display(), "import -window " + id + " " + (dir / "tinted.png").string());
        shown =
            tinted.LoadPng((dir / "tinted.png").string()) && tinted.GetPixel(470, 136) != dragged.GetPixel(470, 136);
    }
    ASSERT_TRUE(shown) << "the overlay never showed";
    size_t strip = 0, stripTinted = 0, middle = 0, middleChanged = 0;
    for (int y = 20; y < 250; ++y)
        for (int x0 = 0; x0 < 480; ++x0) {
            const unsigned long a = dragged.GetPixel(x0, y), b = tinted.GetPixel(x0, y);
            if (x0 >= 465) {
                ++strip;
                stripTinted += Channel(b, 16) >= Channel(a, 16) && Channel(b, 8) < Channel(a, 8) - 20;
            } else if (x0 > 100 && x0 < 440) {
                ++middle;
                middleChanged += a != b;
            }
        }
    EXPECT_GT(stripTinted * 10, strip * 9) << stripTinted << " of " << strip;
    EXPECT_EQ(middleChanged, 0u) << "of " << middle;

    // The finger lifts: the picture settles into one full frame of the view
    // the drag left (o off again, so that the whole frame shows untinted).
    const size_t before = Frames(dir / "view.out");
    Shell(x.Display(), "xdotool mouseup 1 key o");
    ASSERT_TRUE(Settled(dir / "view.out", before + 1));
    EXPECT_NE(ReadAll(dir / "view.out").find("frame " + std::to_string(before + 1) + ": full 0,0 "), std::string::npos);
    CPixelBuffer settled;
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Shell(x.Display(), "import -window " + id + " " + (dir / "settled.png").string());
        if (settled.LoadPng((dir / "settled.png").string()) && settled.GetPixel(470, 136) == dragged.GetPixel(470, 136))
            break;
    }
    // s shows the next style, the night one, in a full frame of the same view.
    const size_t beforeStyle = Frames(dir / "view.out");
    Shell(x.Display(), "xdotool mousemove --window " + id + " 240 136 key s");
    ASSERT_TRUE(Settled(dir / "view.out", beforeStyle + 1));
    CPixelBuffer night;
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Shell(x.Display(), "import -window " + id + " " + (dir / "night.png").string());
        if (night.LoadPng((dir / "night.png").string()) && night.GetPixel(240, 136) != settled.GetPixel(240, 136))
            break;
    }
    EXPECT_NE(ReadAll(dir / "view.out").find("style: zqmap night"), std::string::npos);
    Shell(x.Display(), "xdotool key q");
    ASSERT_EQ(view.Wait(10), 0) << ReadAll(dir / "view.err");

    // The window showed the view the drag left. A full render with the
    // options the view printed matches the settled frame (it is drawn to the
    // pixel; 0 pixels differ here), and the scrolled frame but where the
    // strips' edges cut lines (as in pan --check's written frames; about
    // 1.5 % of the pixels here) and for the labels that came into view
    // during the drag (drawn whole at the next full frame: "Bangkok" here,
    // about as many pixels again), by more than pan --check's tolerance of
    // 16.
    std::vector<std::string> args = FinalView(ReadAll(dir / "view.out"));
    ASSERT_FALSE(args.empty()) << ReadAll(dir / "view.out");
    args.insert(args.begin(), {"render", "--tiles", sample});
    args.push_back("--out");
    args.push_back((dir / "render.png").string());
    const Outcome r = Zqmap(args);
    ASSERT_EQ(r.status, 0) << r.err;
    CPixelBuffer rendered;
    ASSERT_TRUE(rendered.LoadPng((dir / "render.png").string()));
    const size_t differ = Differing(dragged, rendered, 16), settledDiffer = Differing(settled, rendered, 16);
    EXPECT_LT(differ, 480u * 272 * 4 / 100) << differ << " pixels of the scrolled frame differ from a full render";
    EXPECT_LT(settledDiffer, 480u * 272 / 1000)
        << settledDiffer << " pixels of the settled frame differ from a full render";
    args.back() = (dir / "night-render.png").string();
    args.insert(args.end() - 2, {"--style", "night"});
    ASSERT_EQ(Zqmap(args).status, 0);
    CPixelBuffer nightRendered;
    ASSERT_TRUE(nightRendered.LoadPng((dir / "night-render.png").string()));
    EXPECT_LT(Differing(night, nightRendered, 16), 480u * 272 / 1000);
    std::cout << "window against a full render: " << differ << " pixels differ while scrolled, " << settledDiffer
              << " settled\n";
}

TEST(ZqmapView, ClickAndWheelInADoubledWindowClosingExitsZeroNoDisplayIsAUsageError) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample) || !HaveWindowTools()) return;
    const fs::path dir = Scratch("close");
    {
        XServer x(dir);
        ASSERT_FALSE(x.Display().empty());
        Process view({ZQMAP_BINARY, "view", "--tiles", sample, "--report", "--zoom-pixels", "2"},
                     {"DISPLAY=" + x.Display()}, dir / "view.out", dir / "view.err");
        const std::string id =
            Shell(x.Display(), "xdotool search --sync --onlyvisible --name \"zqmap view\" | head -n 1");
        ASSERT_FALSE(id.empty()) << ReadAll(dir / "view.err");
        // Each pixel of the 480 by 272 picture takes 2 by 2 in the window: 960 by 544.
        EXPECT_EQ(Shell(x.Display(), "xdotool getwindowgeometry " + id).find("Geometry: 960x544") != std::string::npos,
                  true);
        ASSERT_TRUE(Settled(dir / "view.out", 1));
        // A click in the middle of the doubled window is the picture's pixel
        // (240, 136): the geographic point printed is the view's centre, within a pixel.
        Shell(x.Display(), "xdotool mousemove --window " + id + " 481 273 click 1");
        std::smatch point;
        const std::regex printed("point: (-?[0-9.]+),(-?[0-9.]+) \\(at 240,136\\)");
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string text = ReadAll(dir / "view.out");
            // The match refers into text, which lives for one turn of the loop, so its groups are
            // read here. After the loop only whether there was a match may be asked.
            if (std::regex_search(text, point, printed)) {
                // Degrees of longitude per picture pixel at zoom 15, used as the tolerance of one
                // pixel.
                const double scale = zqmap::WebMercator::ScaleForZoom(15);
                EXPECT_NEAR(std::stod(point[1]), zqmap::Commands::kSampleLon, scale);
                EXPECT_NEAR(std::stod(point[2]), zqmap::Commands::kSampleLat, scale);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_FALSE(point.empty()) << ReadAll(dir / "view.out");
        // The wheel zooms about the pointer: the point under it stays there.
        auto pointAt = [&](int n) {
            const std::regex at("point: (-?[0-9.]+),(-?[0-9.]+) \\(at 300,75\\)");
            for (int attempt = 0; attempt < 100; ++attempt) {
                const std::string text = ReadAll(dir / "view.out");
                std::vector<CZQPointDouble> found;
                for (std::sregex_iterator it(text.begin(), text.end(), at), end; it != end; ++it)
                    found.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
                if (static_cast<int>(found.size()) >= n) return found[static_cast<size_t>(n - 1)];
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            return CZQPointDouble(0, 0);
        };
        // Window position (601, 151) halves to (300, 75), the pixel pointAt looks for.
        Shell(x.Display(), "xdotool mousemove --window " + id + " 601 151 click 1");
        const CZQPointDouble before = pointAt(1);
        const size_t frames = Frames(dir / "view.out");
        // X reports a wheel turn upwards as button 4. The pointer stays where it is, so the click
        // after the zoom asks about the same pixel. Two turns raise the zoom by one level, from 15
        // to the 16.00 expected at the end.
        Shell(x.Display(), "xdotool click 4 click 4");
        ASSERT_TRUE(Settled(dir / "view.out", frames + 1));
        Shell(x.Display(), "xdotool click 1");
        const CZQPointDouble after = pointAt(2);
        const double scale = zqmap::WebMercator::ScaleForZoom(15);
        // The tolerance is still a pixel of zoom 15, which is two pixels after zooming in to 16.
        EXPECT_NEAR(after.x, before.x, scale);
        EXPECT_NEAR(after.y, before.y, scale);
        // xdotool prints the window id in decimal, as stoul reads it. Closing must end the view as
        // q does: status 0, with the render options as its last words.
        ASSERT_TRUE(zqmaptest::WindowCloser::Close(x.Display(), std::stoul(id)));
        EXPECT_EQ(view.Wait(10), 0) << ReadAll(dir / "view.err");
        EXPECT_NE(ReadAll(dir / "view.out").find("zoom 16.00\nview: render it with"), std::string::npos)
            << ReadAll(dir / "view.out");
    }
    // Bare names remove these variables, so the outcome does not depend on the desktop or the SDL
    // driver of whoever runs the test.
    Process none({ZQMAP_BINARY, "view", "--tiles", sample}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                 dir / "none.out", dir / "none.err");
    EXPECT_EQ(none.Wait(10), 2);
    EXPECT_EQ(ReadAll(dir / "none.err"), "zqmap view: no display: run under a desktop or Xvfb, or use --fbdev\n");
}

TEST(ZqmapView, FramebufferFileGetsTheFrameInItsFormatAndStride) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample)) return;
    const fs::path dir = Scratch("fbdev");
    // An empty recording: the view draws its first frame, finds no input and ends by itself, so
    // the file holds exactly that frame.
    std::ofstream(dir / "none.ev").close();
    const int w = 320, h = 200;
    const CGraphics frame = DefaultFrame(sample, w, h);
    struct Case {
        const char* format;
        zqmap::FramebufferScreen::Format layout;
        int stride;
        int bytes;
    };
    // The first two strides are longer than a row: 704 − 320 × 2 leaves 64 bytes of padding and
    // 1300 − 320 × 4 leaves 20. A stride of 0 asks for packed rows, here 640 bytes.
    for (const Case& c : {Case{"rgb565", zqmap::FramebufferScreen::RGB565, 704, 2},
                          Case{"xrgb8888", zqmap::FramebufferScreen::XRGB8888, 1300, 4},
                          Case{"rgb565", zqmap::FramebufferScreen::RGB565, 0, 2}}) {
        // The stride is part of the name because two cases share the format rgb565.
        const fs::path fb = dir / (std::string(c.format) + "-" + std::to_string(c.stride) + ".raw");
        const Outcome r =
            Zqmap({"view", "--tiles", sample, "--fbdev", fb.string(), "--size", "320x200", "--fb-format", c.format,
                   "--fb-stride", std::to_string(c.stride), "--input", (dir / "none.ev").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const int stride = c.stride ? c.stride : w * c.bytes;
        const std::string got = ReadAll(fb);
        // The last row has its padding too: 704 × 200 = 140800 bytes in the first case.
        ASSERT_EQ(got.size(), static_cast<size_t>(stride) * h) << fb;
        std::vector<unsigned char> want(static_cast<size_t>(stride) * h, 0);
        zqmap::FramebufferScreen::Convert(frame, c.layout, stride, want.data());
        size_t differ = 0;
        for (int y = 0; y < h; ++y) {
            // The row's pixels as the conversion gives them, and zero padding.
            differ += std::memcmp(got.data() + static_cast<size_t>(y) * stride,
                                  want.data() + static_cast<size_t>(y) * stride, static_cast<size_t>(w) * c.bytes) != 0;
            // A row with wrong pixels adds one to differ, and so does each padding byte that is
            // not zero.
            for (int k = w * c.bytes; k < stride; ++k) differ += got[static_cast<size_t>(y) * stride + k] != 0;
        }
        EXPECT_EQ(differ, 0u) << c.format << " stride " << c.stride;
    }
    // --rgb565 shows what a 16-bit panel gets: each channel through 5 or 6
    // bits and back, the high bits repeated into the low ones.
    {
        const fs::path fb = dir / "shown-565.raw";
        const Outcome r = Zqmap({"view", "--tiles", sample, "--fbdev", fb.string(), "--size", "320x200", "--fb-format",
                                 "xrgb8888", "--rgb565", "--input", (dir / "none.ev").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string got = ReadAll(fb);
        ASSERT_EQ(got.size(), static_cast<size_t>(w) * h * 4);
        std::vector<uint16_t> panel(static_cast<size_t>(w) * h);
        frame.ToRGB565(panel.data(), w * 2);
        size_t differ = 0;
        for (size_t k = 0; k < panel.size(); ++k) {
            // Repeating the high bits makes the full value come out full: 31 gives 248 | 7 = 255,
            // and 0 stays 0. A middle value of 16 gives 128 | 4 = 132.
            const uint32_t p = panel[k], r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
            const uint32_t want = (r5 << 3 | r5 >> 2) << 16 | (g6 << 2 | g6 >> 4) << 8 | (b5 << 3 | b5 >> 2);
            uint32_t at;
            // Copied because the bytes of a string need not be aligned for a 32-bit read. The word
            // is taken in the machine's byte order, and its unused top byte is masked off before
            // comparing.
            std::memcpy(&at, got.data() + k * 4, 4);
            differ += (at & 0xFFFFFF) != want;
        }
        EXPECT_EQ(differ, 0u);
    }
    struct Bad {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 2 stands for options that are wrong in themselves, 1 for a target or input that
    // cannot be used. The row of 960 bytes is 480 pixels of 2 bytes, as these cases leave size and
    // format at their defaults.
    const Bad bad[] = {
        {{"--fbdev", dir.string()}, 1, "is neither a framebuffer device nor a regular file"},
        {{"--fbdev", "/dev/null"}, 1, "/dev/null: is not a framebuffer"},
        {{"--fbdev", (dir / "x.raw").string(), "--fb-format", "bgr233"}, 2, "unknown --fb-format 'bgr233'"},
        {{"--fbdev", (dir / "x.raw").string(), "--fb-stride", "100"},
         1,
         "a stride of 100 bytes is less than a row (960)"},
        {{"--input", (dir / "none.ev").string()}, 2, "--input needs --fbdev"},
        {{"--fbdev", (dir / "x.raw").string(), "--input", (dir / "missing.ev").string()},
         1,
         "missing.ev: cannot open the input"},
    };
    for (const Bad& b : bad) {
        std::vector<std::string> args = {"view", "--tiles", sample};
        args.insert(args.end(), b.args.begin(), b.args.end());
        const Outcome r = Zqmap(args);
        EXPECT_EQ(r.status, b.status) << b.message << ": " << r.err;
        EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
        // One newline means the error is told in a single line, with no usage text or second
        // message after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(ZqmapView, RecordedTouchAndMouseDragsMoveTheMapByTheirPixels) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample)) return;
    const fs::path dir = Scratch("evdev");
    {
        // A touch screen: finger down at (200, 100), eight moves of (−5, 3),
        // finger up; a report without change between.
        std::ofstream ev(dir / "touch.ev", std::ios::binary);
        // The touch comes before its coordinates within one report, so the drag may start only at
        // SYN_REPORT, when (200, 100) is known. The stream closes at the end of this block, which
        // puts the whole recording on disk before the view opens it.
        WriteEvent(ev, EV_KEY, BTN_TOUCH, 1);
        WriteEvent(ev, EV_ABS, ABS_X, 200);
        WriteEvent(ev, EV_ABS, ABS_Y, 100);
        WriteEvent(ev, EV_SYN, SYN_REPORT, 0);
        for (int k = 1; k <= 8; ++k) {
            // The moves use the multi-touch axes although the first position came by ABS_X and
            // ABS_Y, so both pairs must steer the same pointer. The values are absolute and end at
            // (160, 124).
            WriteEvent(ev, EV_ABS, ABS_MT_POSITION_X, 200 - 5 * k);
            WriteEvent(ev, EV_ABS, ABS_MT_POSITION_Y, 100 + 3 * k);
            WriteEvent(ev, EV_SYN, SYN_REPORT, 0);
            // This report carries no change and must not cause a frame; the check that there is no
            // frame 11 would notice one.
            if (k == 4) WriteEvent(ev, EV_SYN, SYN_REPORT, 0);
        }
        WriteEvent(ev, EV_KEY, BTN_TOUCH, 0);
        WriteEvent(ev, EV_SYN, SYN_REPORT, 0);
    }
    {
        // A mouse: the pointer starts in the middle; a move with the button
        // up changes nothing; then the same drag by relative steps.
        std::ofstream ev(dir / "mouse.ev", std::ios::binary);
        // Moves the pointer while no button is down. If it scrolled the map, the frame count and
        // the final centre would both be off.
        WriteEvent(ev, EV_REL, REL_X, 30);
        WriteEvent(ev, EV_SYN, SYN_REPORT, 0);
        WriteEvent(ev, EV_KEY, BTN_LEFT, 1);
        WriteEvent(ev, EV_SYN, SYN_REPORT, 0);
        for (int k = 1; k <= 8; ++k) {
            WriteEvent(ev, EV_REL, REL_X, -5);
            WriteEvent(ev, EV_REL, REL_Y, 3);
            WriteEvent(ev, EV_SYN, SYN_REPORT, 0);
        }
        WriteEvent(ev, EV_KEY, BTN_LEFT, 0);
        WriteEvent(ev, EV_SYN, SYN_REPORT, 0);
    }
    for (const char* recording : {"touch.ev", "mouse.ev"}) {
        const Outcome r = Zqmap({"view", "--tiles", sample, "--fbdev", (dir / "fb.raw").string(), "--size", "320x200",
                                 "--input", (dir / recording).string(), "--report"});
        ASSERT_EQ(r.status, 0) << r.err;
        // Unlike the window's drag, each recorded report must give a frame of its own, so the
        // eight scrolls are counted one by one.
        size_t scrolled = 0;
        for (size_t at = r.out.find(": scrolled -5,3 "); at != std::string::npos;
             at = r.out.find(": scrolled -5,3 ", at + 1))
            ++scrolled;
        EXPECT_EQ(scrolled, 8u) << recording << ": " << r.out;
        // After the moves, lifting the finger settles the picture: one full frame.
        EXPECT_NE(r.out.find("frame 10: full 0,0 "), std::string::npos) << recording << ": " << r.out;
        EXPECT_EQ(r.out.find("frame 11:"), std::string::npos) << recording << ": more frames than moves: " << r.out;
        // The centre moved 40 pixels east and 24 north: the map 40 left, 24 down.
        const std::vector<std::string> args = FinalView(r.out);
        ASSERT_GE(args.size(), 4u) << r.out;
        ASSERT_EQ(args[0], "--center");
        const double lon = std::stod(args[1].substr(0, args[1].find(',')));
        const double lat = std::stod(args[1].substr(args[1].find(',') + 1));
        const double scale = zqmap::WebMercator::ScaleForZoom(15);
        // Dividing degrees by degrees per pixel gives pixels: 8 × 5 = 40 east and 8 × 3 = 24
        // north. North needs the scale at its own latitude, because in Web Mercator a pixel covers
        // fewer degrees of latitude away from the equator.
        const double east = (lon - zqmap::Commands::kSampleLon) / scale;
        const double north = (lat - zqmap::Commands::kSampleLat) / zqmap::WebMercator::LatitudeScale(scale, lat);
        EXPECT_NEAR(east, 40, 1.0) << recording;
        EXPECT_NEAR(north, 24, 1.0) << recording;
    }
}

TEST(ZqmapView, InputFromADeviceThatNeverRunsDryGivesBackControl) {
    // /dev/zero reads as endless empty reports: each Poll returns after a
    // bounded number of reads (a hang here is the fault; CTest's timeout ends it).
    zqmap::EvdevInput input("/dev/zero", 480, 272);
    EXPECT_FALSE(input.Recording());
    zqmap::InputEvent e;
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(input.Poll(e));
    EXPECT_FALSE(input.Finished());
}

namespace {

/// A screen whose input is a list of keys, each followed by the end of a
/// report (a frame may be drawn there); finished once they are taken.
class KeyScript : public zqmap::Screen {
public:
    explicit KeyScript(const std::string& keys) {
        for (char k : keys) {
            zqmap::InputEvent key;
            key.kind = zqmap::InputEvent::Key;
            key.key = k;
            m_events.push_back(key);
            zqmap::InputEvent sync;
            sync.kind = zqmap::InputEvent::Sync;
            m_events.push_back(sync);
        }
    }
    void Present(const CGraphics&) override {}
    bool Poll(zqmap::InputEvent& e) override {
        if (m_next == m_events.size()) return false;
        e = m_events[m_next++];
        return true;
    }
    void Wait(int) override {}
    bool Finished() const override { return m_next == m_events.size(); }

private:
    std::vector<zqmap::InputEvent> m_events;
    size_t m_next = 0;
};

}  // namespace

// `s` onto a style that draws none of the tiles' layers warns once, and a
// style that draws them says nothing; a view with no tile warns at the start.
TEST(ZqmapView, AStyleOrAViewThatLeavesTheScreenBlankIsWarnedOfOnce) {
    zqmap::TileStore::Settings settings;
    settings.loaderThread = false;
    const zqstyle::StyleDocument fixture =
        zqstyle::StyleDocument::Load(zqmaptest::FixtureTiles::Style(), zqmap::MapScene::StyleOptions());
    const std::string qa = zqmaptest::SampleTiles::StylePath("osm-qa");
    zqmap::ViewSettings inside;
    inside.center = CZQPointDouble(13.3813, 49.3681);
    inside.scale = zqmap::WebMercator::ScaleForZoom(14);
    zqmap::ViewSettings outside = inside;
    outside.center = CZQPointDouble(0, 0);
    const std::string noLayer = "zqmap: warning: the tiles hold none of the source layers " + qa;
    struct Case {
        zqmap::ViewSettings view;
        std::string keys;
        size_t warnings;
        std::string first;
    } const cases[] = {
        {inside, "", 0, ""},
        {inside, "s", 1, noLayer},
        {inside, "sss", 1, noLayer},  // back to the fixture's style, then osm-qa again: one line a change
        {outside, "", 1, "zqmap: warning: the view holds no tile of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys + (c.view.center.x == 0 ? " outside" : " inside"));
        zqmap::StyleSources sources(std::unique_ptr<zqmap::TileStore>(
            new zqmap::TileStore(zqmap::TileSource::Open(zqmaptest::FixtureTiles::Folder()), settings)));
        zqmap::ViewSession::Options options;
        options.waitForTiles = true;
        options.styles = {qa};
        std::ostringstream out, err;
        zqmap::ViewSession session(sources, fixture, "en", c.view, 240, 160, options, out, err);
        KeyScript screen(c.keys);
        EXPECT_EQ(session.Run(screen), 0);
        const std::string e = err.str();
        const size_t lines = static_cast<size_t>(std::count(e.begin(), e.end(), '\n'));
        EXPECT_EQ(lines, c.keys == "sss" ? 2u : c.warnings) << e;
        if (c.warnings > 0) {
            EXPECT_EQ(e.compare(0, c.first.size(), c.first), 0) << e;
        }
    }
}

// In perspective a tap on the painted sky gives no ground point: it says
// why; a tap on the ground prints the point under it.
TEST(ZqmapView, TapsOnThePerspectiveSkyAreRefused) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample)) return;
    const fs::path dir = Scratch("sky-taps");
    {
        std::ofstream ev(dir / "taps.ev", std::ios::binary);
        for (const int y : {40, 150}) {
            WriteEvent(ev, EV_KEY, BTN_TOUCH, 1);
            WriteEvent(ev, EV_ABS, ABS_X, 100);
            WriteEvent(ev, EV_ABS, ABS_Y, y);
            WriteEvent(ev, EV_SYN, SYN_REPORT, 0);
            WriteEvent(ev, EV_KEY, BTN_TOUCH, 0);
            WriteEvent(ev, EV_SYN, SYN_REPORT, 0);
        }
    }
    const Outcome r = Zqmap({"view", "--tiles", sample, "--3d", "--fbdev", (dir / "fb.raw").string(), "--size",
                             "480x272", "--input", (dir / "taps.ev").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("point: 100,40 lies in the sky, above the ground drawn\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(at 100,150, through the inverse perspective projection)"), std::string::npos) << r.out;
}
