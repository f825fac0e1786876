#include "FigureTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zqbench {

namespace {

// Takes the vector by value because it sorts it, which leaves the stored samples in their order.
// An even count averages the two middle values: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. An
// empty vector gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The format must consume exactly one double. Text beyond 63 characters is cut off by snprintf,
// not written past the buffer.
std::string Format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

/// A duration in the unit that suits it.
std::string Time(double ns) {
    // The unit is chosen before rounding: 2,500,000 ns prints as "2.50 ms" and 1,500 ns as "1.5
    // µs", but 999,999 ns is still below the first limit and prints as "1000.0 µs".
    if (ns >= 1e6) return Format("%.2f ms", ns / 1e6);
    if (ns >= 1e3) return Format("%.1f µs", ns / 1e3);
    return Format("%.2f ns", ns);
}

// Counts are held as doubles, since a median of an even number of runs can fall between two
// integers; here they are rounded to whole numbers.
std::string Count(double v) { return Format("%.0f", v); }

// These strings are parts of the lookup names as well as of the row titles, so they must be
// spelled as in the names given to AddRun() and SetValue().
const char* const kSizes[] = {"800x480", "480x272"};
const char* const kModes[] = {"topdown", "perspective"};

// Only the first x is replaced, so "800x480" becomes "800 × 480"; a text without one comes back
// unchanged.
std::string Pretty(const std::string& size) {
    std::string s = size;
    const size_t x = s.find('x');
    if (x != std::string::npos) s.replace(x, 1, " × ");
    return s;
}

}  // namespace

// Repeated calls with one name add samples to the same entry. Each counter has its own list, so a
// counter reported by only some of the runs simply has fewer samples than the times.
void FigureTable::AddRun(const std::string& name, double ns, const std::map<std::string, double>& counters) {
    Runs& r = m_runs[name];
    r.ns.push_back(ns);
    for (const auto& c : counters) r.counters[c.first].push_back(c.second);
}

// A second value for the same key replaces the first, unlike AddRun(), which accumulates.
void FigureTable::SetValue(const std::string& key, double value) { m_values[key] = value; }

// Ns() and Counter() return 0 for an unknown name, so Print() asks here first wherever a missing
// run must not pass for a time of zero or become a divisor.
bool FigureTable::Has(const std::string& name) const { return m_runs.count(name) != 0; }

double FigureTable::Ns(const std::string& name) const {
    auto it = m_runs.find(name);
    return it == m_runs.end() ? 0 : Median(it->second.ns);
}

// The median is taken over the counter's own samples, independently of the times, so it need not
// come from the run that gave the median time. An unknown run or counter gives 0.
double FigureTable::Counter(const std::string& name, const std::string& counter) const {
    auto it = m_runs.find(name);
    if (it == m_runs.end()) return 0;
    auto c = it->second.counters.find(counter);
    return c == it->second.counters.end() ? 0 : Median(c->second);
}

double FigureTable::Value(const std::string& key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? 0 : it->second;
}

void FigureTable::Row(std::ostream& out, const std::string& figure, const std::string& what,
                      const std::string& measured, const std::string& against, double ratio, const std::string& goal,
                      int verdict) const {
    out << "| " << figure << " | " << what << " | " << measured << " | " << against << " | "
        << (std::isnan(ratio) ? std::string("") : Format("%.2f", ratio)) << " | " << goal << " | "
        << (verdict > 0    ? "met"
            : verdict == 0 ? "**missed**"
                           : "")
        << " |\n";
}

void FigureTable::Print(std::ostream& out) const {
    const double none = std::nan("");
    out << "| # | Figure | Measured | Against | Ratio | Goal | |\n";
    out << "|---|---|---|---|---|---|---|\n";

    // 1: the conversion per vertex.
    if (Has("vertex/bare") && Has("vertex/library")) {
        const double n = Counter("vertex/library", "points");
        const double bare = Ns("vertex/bare") / n, lib = Ns("vertex/library") / n;
        const std::string against = "bare loop " + Time(bare);
        Row(out, "1", "`GpToVp` per point (" + Count(n) + " points of the 800 × 480 view)", Time(lib), against,
            lib / bare, "≤ 1.5", lib / bare <= 1.5);
        if (Has("vertex/renderer")) {
            const double r = Ns("vertex/renderer") / n;
            Row(out, "1",
                "a vertex inside the top-down renderer (all points as one `Polygon` onto a surface that draws nothing)",
                Time(r), against, r / bare, "", -1);
        }
    }

    // 2: full frames.
    for (const char* mode : kModes)
        for (const char* size : kSizes) {
            const std::string name = std::string("frame/full/") + mode + "/" + size;
            if (!Has(name)) continue;
            const std::string elements = std::string("frame/elements/") + mode + "/" + size;
            std::string against;
            if (Has(elements)) against = "zqmap's elements alone " + Time(Ns(elements));
            Row(out, "2",
                std::string("full frame, ") + (mode == std::string("topdown") ? "top-down" : "perspective") + " " +
                    Pretty(size),
                Time(Ns(name)) + ", " + Count(Counter(name, "primitives")) + " primitives, " +
                    Count(Counter(name, "points")) + " points",
                against, none, "", -1);
        }

    // 3: scrolled frames against full frames of the same view.
    for (const char* size : kSizes) {
        const std::string scroll = std::string("frame/scroll/topdown/") + size;
        const std::string full = std::string("frame/full/topdown/") + size;
        if (!Has(scroll) || !Has(full)) continue;
        const double ratio = Ns(scroll) / Ns(full);
        Row(out, "3", "scrolled frame `Draw(5, 3)`, top-down " + Pretty(size), Time(Ns(scroll)),
            "full frame " + Time(Ns(full)), ratio, "≤ 0.25", ratio <= 0.25);
    }

    // 4: the frame through the library against its calls replayed on cairo.
    for (const char* mode : kModes)
        for (const char* size : kSizes) {
            const std::string lib = std::string("frame/full/") + mode + "/" + size;
            const std::string cairo = std::string("frame/cairo/") + mode + "/" + size;
            const std::string visible = std::string("frame/cairovisible/") + mode + "/" + size;
            if (!Has(lib) || !Has(cairo)) continue;
            const std::string what =
                std::string(mode == std::string("topdown") ? "top-down " : "perspective ") + Pretty(size);
            const double ratio = Ns(lib) / Ns(cairo);
            Row(out, "4", "frame through the library, " + what, Time(Ns(lib)),
                "its " + Count(Counter(cairo, "primitives")) + " calls replayed on cairo " + Time(Ns(cairo)) + " (" +
                    Count(Counter(cairo, "differing pixels")) + " pixels differ)",
                ratio, "≤ 1.10", ratio <= 1.10);
            if (Has(visible))
                Row(out, "4", "… against the calls that reach the surface, " + what, Time(Ns(lib)),
                    Count(Counter(visible, "steps")) + " replayed on cairo " + Time(Ns(visible)), Ns(lib) / Ns(visible),
                    "", -1);
        }

    // 5: the floor.
    for (const char* size : kSizes) {
        const std::string s = size;
        if (!Has("floor/memcpy/" + s)) continue;
        const double memcpy = Ns("floor/memcpy/" + s);
        if (Has("floor/scrollcopy/" + s)) {
            const double r = Ns("floor/scrollcopy/" + s) / memcpy;
            Row(out, "5", "scroll copy of `Draw(5, 3)`, " + Pretty(s), Time(Ns("floor/scrollcopy/" + s)),
                "`memcpy` of a frame from memory " + Time(memcpy), r, "≤ 1.3", r <= 1.3);
        }
        if (Has("floor/memcpywarm/" + s))
            Row(out, "5", "`memcpy` of a frame between two buffers that stay in the cache, " + Pretty(s),
                Time(Ns("floor/memcpywarm/" + s)), "`memcpy` of a frame from memory " + Time(memcpy),
                Ns("floor/memcpywarm/" + s) / memcpy, "", -1);
        if (Has("floor/cairosource/" + s))
            Row(out, "5", "cairo `SOURCE` paint of a frame, " + Pretty(s), Time(Ns("floor/cairosource/" + s)),
                "`memcpy` of a frame from memory " + Time(memcpy), Ns("floor/cairosource/" + s) / memcpy, "", -1);
        if (Has("floor/clear/" + s) && Has("floor/fill/" + s)) {
            const double r = Ns("floor/clear/" + s) / Ns("floor/fill/" + s);
            Row(out, "5", "clear (`ClearColor`), " + Pretty(s), Time(Ns("floor/clear/" + s)),
                "plain fill of a frame " + Time(Ns("floor/fill/" + s)), r, "", -1);
        }
    }

    // 6: memory.
    for (const char* size : kSizes)
        for (const char* mode : kModes)
            for (const char* kind : {"full", "scroll"}) {
                const std::string key = std::string("alloc/") + kind + "/" + mode + "/" + size;
                if (!HasValue(key + "/total")) continue;
                const double total = Value(key + "/total"), elements = Value(key + "/elements");
                const double library = total - elements, polygons = Value(key + "/polygons");
                const double lists = Value(key + "/pointlists");
                const bool perspective = mode == std::string("perspective");
                const bool scroll = kind == std::string("scroll");
                // The temporary arrays the renderers allocate by design: one
                // per top-down polygon (three to five under a scroll: the
                // converted ring and the pieces of the cuts) and per point
                // list handed to the drawing library; two per perspective
                // polygon, none for anything else in perspective.
                const double low = perspective ? 2 * polygons : (scroll ? 3 : 1) * polygons + lists;
                const double high = perspective ? 2 * polygons : (scroll ? 5 : 1) * polygons + lists;
                const std::string what = std::string("allocations per ") + (scroll ? "scrolled" : "full") + " frame, " +
                                         (perspective ? "perspective " : "top-down ") + Pretty(size);
                const std::string measured =
                    Count(library) + " in the libraries (+" + Count(elements) + " in zqmap's elements)";
                std::string against = Count(polygons) + " polygons";
                if (!perspective) against += ", " + Count(lists) + " point lists";
                against += ": " + (low == high ? Count(low) : Count(low) + " to " + Count(high)) + " arrays by design";
                Row(out, "6", what, measured, against, none, low == high ? "= " + Count(low) : "≤ " + Count(high),
                    library >= low && library <= high);
            }
    for (const char* mode : kModes) {
        const std::string m = mode;
        if (!HasValue("alloc/line/" + m)) continue;
        const double lines = Value("alloc/line/" + m), images = Value("alloc/image/" + m);
        Row(out, "6", "allocations per line and per image, " + std::string(m == "topdown" ? "top-down" : "perspective"),
            Format("%.2f", lines) + " and " + Format("%.2f", images), "", none, "0", lines == 0 && images == 0);
    }
    if (HasValue("memory/resident"))
        Row(out, "6", "resident memory of a map object, 800 × 480",
            Format("%.2f MiB", Value("memory/resident") / 1048576.0) + " (heap " +
                Format("%.2f MiB", Value("memory/heap") / 1048576.0) + ")",
            "two 800 × 480 ARGB32 surfaces " + Format("%.2f MiB", 2.0 * 800 * 480 * 4 / 1048576.0), none, "", -1);

    // 7: instruction counts.
    bool any = false;
    const struct {
        const char* key;
        const char* what;
        const char* against;
    } frames[] = {{"full", "full frame, top-down 800 × 480", "cairo-full"},
                  {"scroll", "scrolled frame `Draw(5, 3)`, top-down 800 × 480", "full"},
                  {"relabel", "full frame that places every label again, top-down 800 × 480", "full"},
                  {"perspective", "full frame, perspective 800 × 480", "cairo-perspective"}};
    for (const auto& f : frames) {
        const std::string key = std::string("callgrind/") + f.key, against = std::string("callgrind/") + f.against;
        if (!HasValue(key)) continue;
        any = true;
        const bool scroll = std::string(f.against) == "full";
        const bool has = HasValue(against);
        Row(out, "7", std::string("instructions (callgrind) of one ") + f.what, Format("%.0f", Value(key)),
            has ? std::string(scroll ? "full frame " : "its calls replayed on cairo ") + Format("%.0f", Value(against))
                : std::string(""),
            has ? Value(key) / Value(against) : none, "recorded", -1);
    }
    if (!any)
        Row(out, "7", "instructions (callgrind) of one fixed frame", "not measured in this run",
            "run `scripts/bench.sh`", none, "recorded", -1);

    // 8: the style engine. The former built-in style's frames were measured
    // at commit 4528202, the last before it was removed, by this program on
    // the same machine (scripts/bench.sh, Release build): see BENCHMARKS.md.
    // Times of two runs move with the machine's load, so the goal is judged
    // on the instruction counts, which do not.
    const double kFormerFullNs = 22.20e6, kFormerScrollNs = 3.22e6;
    const double kFormerFullInstructions = 164846511, kFormerScrollInstructions = 19985128;
    if (Has("frame/full/topdown/800x480")) {
        const double r = Ns("frame/full/topdown/800x480") / kFormerFullNs;
        Row(out, "8", "full frame with `styles/day.json`, top-down 800 × 480", Time(Ns("frame/full/topdown/800x480")),
            "the former built-in style " + Time(kFormerFullNs) + " (another run, at 4528202)", r, "", -1);
    }
    if (Has("frame/scroll/topdown/800x480")) {
        const double r = Ns("frame/scroll/topdown/800x480") / kFormerScrollNs;
        Row(out, "8", "scrolled frame `Draw(5, 3)` with `styles/day.json`, 800 × 480",
            Time(Ns("frame/scroll/topdown/800x480")),
            "the former built-in style " + Time(kFormerScrollNs) + " (another run, at 4528202)", r, "", -1);
    }
    if (HasValue("callgrind/full"))
        Row(out, "8", "instructions of one full frame with `styles/day.json`", Format("%.0f", Value("callgrind/full")),
            "the former built-in style " + Format("%.0f", kFormerFullInstructions) + " (at 4528202)",
            Value("callgrind/full") / kFormerFullInstructions, "≤ 1.10",
            Value("callgrind/full") <= 1.10 * kFormerFullInstructions);
    if (HasValue("callgrind/scroll"))
        Row(out, "8", "instructions of one scrolled frame with `styles/day.json`",
            Format("%.0f", Value("callgrind/scroll")),
            "the former built-in style " + Format("%.0f", kFormerScrollInstructions) + " (at 4528202)",
            Value("callgrind/scroll") / kFormerScrollInstructions, "≤ 1.10",
            Value("callgrind/scroll") <= 1.10 * kFormerScrollInstructions);
    for (const char* style : {"bright-v9", "basic-v9"}) {
        const std::string full = std::string("style/full/") + style + "/800x480";
        const std::string scroll = std::string("style/scroll/") + style + "/800x480";
        if (Has(full) && Has("frame/full/topdown/800x480"))
            Row(out, "8", std::string("full frame with ") + style + ", top-down 800 × 480", Time(Ns(full)),
                "with `styles/day.json` " + Time(Ns("frame/full/topdown/800x480")),
                Ns(full) / Ns("frame/full/topdown/800x480"), "", -1);
        if (Has(scroll) && Has(full))
            Row(out, "8", std::string("scrolled frame `Draw(5, 3)` with ") + style + ", 800 × 480", Time(Ns(scroll)),
                "its full frame " + Time(Ns(full)), Ns(scroll) / Ns(full), "≤ 0.25", Ns(scroll) / Ns(full) <= 0.25);
    }
    for (const char* style : {"day", "bright-v9"}) {
        const std::string load = std::string("style/load/") + style;
        if (Has(load))
            Row(out, "8", std::string("style load (read, parse, compile) of ") + style, Time(Ns(load)), "", none, "",
                -1);
    }
    for (const char* style : {"day", "bright-v9"}) {
        const std::string key = std::string("style/alloc/") + style;
        if (!HasValue(key)) continue;
        const double calls = Value(std::string("style/calls/") + style);
        Row(out, "8", std::string("allocations of the style engine's elements per full frame, ") + style,
            Count(Value(key)) + " (" + Format("%.3f", calls > 0 ? Value(key) / calls : 0.0) + " per drawing call)",
            Count(calls) + " drawing calls", none, "0 per feature", Value(key) == 0);
    }

    // 12: perspective against top-down at the same zoom: the perspective
    // frames of figures 2 to 4 (zoom 16), and zqmap drive's default (zoom 17).
    for (const char* size : kSizes)
        for (const char* zoom : {"16", "17"}) {
            const std::string z = zoom;
            const std::string p =
                z == "16" ? std::string("frame/full/perspective/") + size : "frame/zoom/perspective/" + z + "/" + size;
            const std::string t = "frame/zoom/topdown/" + z + "/" + size;
            if (!Has(p) || !Has(t)) continue;
            const double ratio = Ns(p) / Ns(t);
            Row(out, "12",
                std::string("full frame, perspective ") + Pretty(size) + " against top-down, both at zoom " + z +
                    (z == "16" ? " (the perspective frame of figures 2 to 4)" : " (`zqmap drive`'s default, tilt 30)"),
                Time(Ns(p)) + ", " + Count(Counter(p, "primitives")) + " primitives",
                "top-down " + Time(Ns(t)) + ", " + Count(Counter(t, "primitives")) + " primitives", ratio, "≤ 1.5",
                ratio <= 1.5);
        }
    if (HasValue("callgrind/perspective") && HasValue("callgrind/full-z16")) {
        const double ratio = Value("callgrind/perspective") / Value("callgrind/full-z16");
        Row(out, "12", "instructions (callgrind), perspective 800 × 480 against top-down, both at zoom 16",
            Format("%.0f", Value("callgrind/perspective")), "top-down " + Format("%.0f", Value("callgrind/full-z16")),
            ratio, "≤ 1.5", ratio <= 1.5);
    }
    for (const char* size : kSizes) {
        const std::string key = std::string("nearhalf/") + size;
        if (!HasValue(key)) continue;
        Row(out, "12",
            std::string("near half of the perspective ") + Pretty(size) +
                " picture: pixels differing from the detail rules off (labels left out)",
            Format("%.2f %%", Value(key)), "", none, "≤ 1 %", Value(key) <= 1.0);
    }
}

}  // namespace zqbench
