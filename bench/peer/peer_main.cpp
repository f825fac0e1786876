// The side-by-side benchmark: the Bangkok sample drawn by the engine and by
// Mapnik 3.1 (AGG) with a Mapnik style generated from the same day style, in
// one process, in interleaved rounds, at 800 x 480 and 480 x 272.
//
//   zq_bench_peer [--smoke] [--rounds N] [--table FILE] [--pictures DIR] [--style-out FILE]
//
// Prints a Markdown table (also written to --table). --smoke runs one round
// and prints no figures worth reading.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchScene.h"
#include "PeerMap.h"
#include "PeerStyle.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace {

using zqbench::BenchScene;
using zqbench::PeerMap;
using zqbench::PeerStyle;

const int kScrollX = 5, kScrollY = 3;
const double kZoom = 15;

struct Options {
    bool smoke = false;
    int rounds = 15;
    std::string table, pictures, styleOut;
};

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << "zq_bench_peer: " << problem
              << "\nusage: zq_bench_peer [--smoke] [--rounds N] [--table FILE] [--pictures DIR] [--style-out FILE]\n";
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--smoke") {
            o.smoke = true;
        } else if (a == "--rounds") {
            const std::string v = value();
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (!*v.c_str() || *end || n < 1 || n > 10000)
                Usage("--rounds: '" + v + "' is not a count from 1 to 10000");
            o.rounds = static_cast<int>(n);
        } else if (a == "--table") {
            o.table = value();
        } else if (a == "--pictures") {
            o.pictures = value();
        } else if (a == "--style-out") {
            o.styleOut = value();
        } else {
            Usage("unknown option " + a);
        }
    }
    if (o.smoke) o.rounds = 1;
    return o;
}

/// The day style without its symbol layers: the "no labels" frames.
const zqstyle::StyleDocument& DayWithoutLabels() {
    static const zqstyle::StyleDocument* style = [] {
        const std::string path = BenchScene::StylePath("day");
        std::ifstream in(path);
        nlohmann::json doc = nlohmann::json::parse(in);
        nlohmann::json kept = nlohmann::json::array();
        for (const auto& l : doc["layers"])
            if (l.value("type", "") != "symbol") kept.push_back(l);
        doc["layers"] = kept;
        const std::string dir = path.substr(0, path.find_last_of('/'));
        return new zqstyle::StyleDocument(
            zqstyle::StyleDocument::Parse(doc.dump(), path, dir, zqmap::MapScene::StyleOptions()));
    }();
    return *style;
}

/// The degrees at the screen's corners of the engine's current view.
struct Corners {
    double west, north, east, south;
};
Corners CornersOf(BenchScene& s) {
    ZQ_Common::CZQMapView* v = s.Map().MapView();
    const ZQ_Common::CZQPointDouble a = v->VpToGp(ZQ_Common::CZQPointDouble(0, 0));
    const ZQ_Common::CZQPointDouble b = v->VpToGp(ZQ_Common::CZQPointDouble(s.Width(), s.Height()));
    return {std::min(a.x, b.x), std::max(a.y, b.y), std::max(a.x, b.x), std::min(a.y, b.y)};
}
void DrawPeer(PeerMap& m, const Corners& c) { m.Draw(c.west, c.north, c.east, c.south); }

double Ms(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// Makes the next frame place its labels afresh: the placement is kept per
/// scale, so the scale moves by the smallest step there is, back and forth.
void NudgeScale(BenchScene& s, int round) {
    zqmap::ViewSettings v = s.View();
    if (round % 2 == 0) v.scale = std::nextafter(v.scale, 1.0);
    v.Apply(s.Map());
}

long StatusKiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, k.size(), k) == 0) return std::strtol(line.c_str() + k.size(), nullptr, 10);
    return -1;
}

/// Peak resident memory (MiB) that `side` adds to a fresh copy of this
/// process: run in a child, after `prepare`, with the peak counter reset
/// then, so that what the two sides share (the decoded tiles, the style
/// documents), what the other side allocated and what `prepare` holds are
/// not counted.
double PeakAddedMiB(const std::function<void()>& prepare, const std::function<void()>& side) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        prepare();
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        const long base = StatusKiB("VmRSS");
        double mib = -1;
        try {
            side();
            mib = (StatusKiB("VmHWM") - base) / 1024.0;
        } catch (const std::exception& e) {
            std::cerr << "zq_bench_peer: " << e.what() << "\n";
        }
        const ssize_t n = write(fds[1], &mib, sizeof mib);
        _exit(n == static_cast<ssize_t>(sizeof mib) ? 0 : 1);
    }
    close(fds[1]);
    double mib = -1;
    if (pid < 0 || read(fds[0], &mib, sizeof mib) != static_cast<ssize_t>(sizeof mib)) mib = -1;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    if (mib < 0) throw std::runtime_error("measuring the peak memory failed");
    return mib;
}

struct Row {
    std::string size, frame;
    double ours = 0, peer = 0;
    std::string unit;
    double goal = 0;  // 0: no goal
};

std::string Fmt(double v, const char* f = "%.2f") {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

}  // namespace

static int Run(const Options& opt) {
    const double styleZoom = zqmap::MapScene::StyleZoom(kZoom);
    try {
        BenchScene::Tiles();
    } catch (const std::exception& e) {
        std::cerr << "zq_bench_peer: " << BenchScene::TilesPath() << ": " << e.what()
                  << " (run scripts/fetch-sample-data.sh)\n";
        return 1;
    }
    const zqstyle::StyleDocument& day = BenchScene::DayStyle();
    const zqstyle::StyleDocument& bare = DayWithoutLabels();
    std::unique_ptr<PeerStyle> withLabels, withoutLabels;
    try {
        withLabels.reset(new PeerStyle(day, BenchScene::Tiles(), styleZoom, true));
        withoutLabels.reset(new PeerStyle(bare, BenchScene::Tiles(), styleZoom, false));
    } catch (const std::exception& e) {
        std::cerr << "zq_bench_peer: generating the Mapnik style: " << e.what() << "\n";
        return 1;
    }
    if (!opt.styleOut.empty()) {
        std::ofstream out(opt.styleOut);
        out << withLabels->Xml();
        if (!out) {
            std::cerr << "zq_bench_peer: --style-out " << opt.styleOut << ": cannot write\n";
            return 1;
        }
    }

    std::vector<Row> rows;
    for (const auto& size : std::vector<std::pair<int, int>>{{800, 480}, {480, 272}}) {
        const int w = size.first, h = size.second;
        const std::string name = std::to_string(w) + " × " + std::to_string(h);
        std::cerr << "zq_bench_peer: " << name << "\n";
        // Memory first, each side in a child of its own, before either is built here.
        const double oursMiB = PeakAddedMiB([] {},
                                            [&] {
                                                BenchScene s(w, h, BenchScene::TopDown);
                                                s.ScrollFrame(kScrollX, kScrollY);
                                                NudgeScale(s, 0);
                                                s.FullFrame();
                                            });
        // Mapnik's side needs the view's corners, which only an engine map
        // gives: it is made first and kept, outside the count.
        std::unique_ptr<BenchScene> probe;
        const double peerMiB = PeakAddedMiB([&] { probe.reset(new BenchScene(w, h, BenchScene::TopDown)); },
                                            [&] {
                                                PeerStyle style(day, BenchScene::Tiles(), styleZoom, true);
                                                PeerMap m(style, w, h);
                                                const Corners c = CornersOf(*probe);
                                                DrawPeer(m, c);
                                                DrawPeer(m, c);
                                            });

        BenchScene ours(w, h, BenchScene::TopDown);
        BenchScene oursBare(w, h, BenchScene::TopDown, &bare);
        std::unique_ptr<PeerMap> peer, peerBare;
        try {
            peer.reset(new PeerMap(*withLabels, w, h));
            peerBare.reset(new PeerMap(*withoutLabels, w, h));
        } catch (const std::exception& e) {
            std::cerr << "zq_bench_peer: " << e.what() << "\n";
            return 1;
        }
        const Corners home = CornersOf(ours);
        DrawPeer(*peer, home);  // warm: fonts, caches
        DrawPeer(*peerBare, home);
        ours.ScrollFrame(kScrollX, kScrollY);
        const Corners scrolled = CornersOf(ours);
        ours.Reset();

        std::vector<double> fullO, fullP, scrollO, scrollP, relabelO, relabelP, bareO, bareP;
        const size_t placements = ours.Scene().Placements();
        for (int r = 0; r < opt.rounds; ++r) {
            fullO.push_back(Ms([&] { ours.FullFrame(); }));
            fullP.push_back(Ms([&] { DrawPeer(*peer, home); }));
            scrollO.push_back(Ms([&] { ours.ScrollFrame(kScrollX, kScrollY); }));
            scrollP.push_back(Ms([&] { DrawPeer(*peer, scrolled); }));
            NudgeScale(ours, r);
            relabelO.push_back(Ms([&] { ours.FullFrame(); }));
            relabelP.push_back(Ms([&] { DrawPeer(*peer, home); }));
            ours.Reset();
            bareO.push_back(Ms([&] { oursBare.FullFrame(); }));
            bareP.push_back(Ms([&] { DrawPeer(*peerBare, home); }));
        }
        // Each round must have placed the labels again (and Reset once more).
        if (ours.Scene().Placements() < placements + static_cast<size_t>(opt.rounds)) {
            std::cerr << "zq_bench_peer: the labels were not placed afresh in every round\n";
            return 1;
        }
        if (!opt.pictures.empty()) {
            DrawPeer(*peer, home);
            peer->Save(opt.pictures + "/mapnik-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        }
        rows.push_back({name, "full frame, labels kept", Median(fullO), Median(fullP), "ms", 0.8});
        rows.push_back({name, "scrolled frame `Draw(5, 3)` against Mapnik's redraw of the moved view", Median(scrollO),
                        Median(scrollP), "ms", 0.1});
        rows.push_back({name, "full frame, labels re-placed", Median(relabelO), Median(relabelP), "ms", 0.8});
        rows.push_back({name, "full frame, no labels (no symbol layers)", Median(bareO), Median(bareP), "ms", 0.8});
        rows.push_back(
            {name, "peak resident memory added (map, style, data copy, frames)", oursMiB, peerMiB, "MiB", 0});
    }

    std::ostringstream t;
    t << "| Size | Frame | zqmap | Mapnik 3.1 (AGG) | Ratio | Goal | |\n|---|---|---|---|---|---|---|\n";
    for (const Row& r : rows) {
        const double ratio = r.peer > 0 ? r.ours / r.peer : 0;
        const char* f = r.unit == "MiB" ? "%.1f" : "%.2f";
        t << "| " << r.size << " | " << r.frame << " | " << Fmt(r.ours, f) << " " << r.unit << " | " << Fmt(r.peer, f)
          << " " << r.unit << " | " << Fmt(ratio) << " | ";
        if (r.goal > 0)
            t << "≤ " << Fmt(r.goal, "%.1f") << " | " << (ratio <= r.goal ? "met" : "not met") << " |\n";
        else
            t << " |  |\n";
    }
    t << "\nMedians of " << opt.rounds << " interleaved rounds, zoom " << kZoom << " top-down over the sample's centre;"
      << " Mapnik draws every frame in full and places its labels every time.\n"
      << "\nWhat the generated Mapnik style does not carry over:\n\n";
    for (const std::string& d : PeerStyle::Differences()) t << "- " << d << "\n";
    std::cout << t.str();
    if (!opt.table.empty()) {
        std::ofstream out(opt.table);
        out << t.str();
        if (!out) {
            std::cerr << "zq_bench_peer: --table " << opt.table << ": cannot write\n";
            return 1;
        }
    }
    if (opt.smoke) std::cerr << "zq_bench_peer: smoke run done (one round: the figures mean nothing)\n";
    return 0;
}

int main(int argc, char** argv) {
    const Options opt = Parse(argc, argv);
    try {
        return Run(opt);
    } catch (const std::exception& e) {
        std::cerr << "zq_bench_peer: " << e.what() << "\n";
        return 1;
    }
}
