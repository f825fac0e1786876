// zq_frame_digest: draws a fixed scene through a map object, frame after
// frame (top-down, scrolled, rotated, perspective) at two screen sizes, with
// a recording surface (once recording only, once also drawing), and prints one digest line of every drawing call the
// library made, together with the view's own results for each frame and
// over a sweep of rotations and tilts, and the pixels of polylines stroked in
// integers (DrawPolyline), which unlike cairo's must agree too.
// Two builds whose lines are equal made the same calls with the same
// arguments and stroked the same pixels; what cairo rasterises may still
// differ between cairo builds.
//
//   zq_frame_digest          the digest line
//   zq_frame_digest --dump   the recorded stream, one line per call, then the digest line
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DigestScene.h"
#include "Graphics.h"
#include "MapObject.h"
#include "MapRender.h"
#include "MapView.h"
#include "RecordingGraphics.h"

using namespace ZQ_Common;

namespace {

using Emit = std::function<void(const std::string&)>;

// One step of the frame sequence: the settings it changes, then one Draw.
struct Step {
    const char* what;
    void (*change)(CZQMapObject& map);
    int dx;
    int dy;
};

void Keep(CZQMapObject&) {}
void Rotated(CZQMapObject& map) {
    map.MapView()->AlwaysNorth(false);
    map.MapView()->Rotate(0.4363323129985824);  // 25 degrees
}
void Rescaled(CZQMapObject& map) {
    map.MapView()->ScaleX(0.0000131);
    map.MapView()->ScaleY(0.0000097);
}
void NorthUp(CZQMapObject& map) { map.MapView()->AlwaysNorth(true); }
void Perspective(CZQMapObject& map) { map.Render3D(true); }
void TiltUp(CZQMapObject& map) {
    map.MapView()->OverLook();
    map.MapView()->OverLook();
}
void TiltDown(CZQMapObject& map) {
    for (int i = 0; i < 4; ++i) map.MapView()->LookUp();
}
void Steep(CZQMapObject& map) {
    map.MapView()->AngleOf3D(47.5);
    map.MapView()->Enlarged(2);
    map.MapView()->LengthEnlarged(3);
}
void Recentred(CZQMapObject& map) {
    CZQPointDouble c = map.MapView()->Center();
    map.MapView()->SetCenter(CZQPointDouble(c.x + 0.00037, c.y - 0.00021));
}
void TopDown(CZQMapObject& map) { map.Render3D(false); }

const Step kSteps[] = {
    {"top-down", Keep, 0, 0},
    {"scroll", Keep, 7, -4},
    {"scroll", Keep, -13, 9},
    {"scroll", Keep, 0, 25},
    {"scroll", Keep, -31, 0},
    {"rotated", Rotated, 0, 0},
    {"rotated scroll", Keep, 6, 6},
    {"rescaled", Rescaled, 0, 0},
    {"north-up", NorthUp, 0, 0},
    {"perspective", Perspective, 0, 0},
    {"perspective, scroll ignored", Keep, 4, -2},
    {"perspective tilted up", TiltUp, 0, 0},
    {"perspective tilted down, rotated",
     [](CZQMapObject& map) {
         TiltDown(map);
         Rotated(map);
     },
     0, 0},
    {"perspective steep", Steep, 0, 0},
    {"perspective recentred", Recentred, 0, 0},
    {"top-down again", TopDown, 0, 0},
    {"scroll", Keep, 3, 3},
};

std::string Num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string Pt(const tagPOINT& p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

// The view's own results for the frame just drawn: double values in full,
// so a difference in the last bit shows even where pixels agree.
std::string ViewLine(CZQMapView* view, bool perspective) {
    const int w = static_cast<int>(view->Width());
    const int h = static_cast<int>(view->Height());
    std::string s = "view";
    CZQRectDouble r = view->GetViewRect();
    s += " rect " + Num(r.minX) + " " + Num(r.minY) + " " + Num(r.maxX) + " " + Num(r.maxY);
    for (CZQPointDouble vp : {CZQPointDouble(0, 0), CZQPointDouble(w - 1, h - 1), CZQPointDouble(w / 2, h / 2)}) {
        CZQPointDouble gp = view->VpToGp(vp);
        s += " gp " + Num(gp.x) + " " + Num(gp.y);
    }
    s += " center " + Pt(view->GpToVp(view->Center()));
    if (perspective) {
        for (tagPOINT p : {tagPOINT{0, 0}, tagPOINT{w / 2, h / 2}, tagPOINT{w - 1, h - 1}, tagPOINT{17, -900}})
            s += " 3d " + Pt(view->View2DTo3D(p));
        for (double y : {0.0, h / 2.0, h - 1.0})
            s += " width " + Num(view->Lenth2Dto3D(10.0, CZQPointDouble(w / 2.0, y)));
    }
    return s;
}

// The view's conversions over a sweep of rotations and tilts: the sine and
// cosine behind each matrix reach these values unrounded, so a function of
// the C library that differs in the last bit between builds shows here.
void Sweep(const Emit& emit) {
    CZQMapView view(480, 272);
    view.SetCenter(CZQPointDouble(116.38, 39.9));
    view.ScaleX(0.00001);
    view.ScaleY(0.0000087);
    view.AlwaysNorth(false);
    for (int i = 0; i < 3600; ++i) {
        const double turn = -6.5 + i * 0.0036111;
        view.Rotate(turn);
        view.UpdateMatrix(0, 0);
        std::string s = "turn " + Num(turn);
        for (CZQPointDouble vp : {CZQPointDouble(0, 0), CZQPointDouble(479, 271)}) {
            CZQPointDouble gp = view.VpToGp(vp);
            s += " gp " + Num(gp.x) + " " + Num(gp.y);
        }
        s += " vp " + Pt(view.GpToVp(CZQPointDouble(116.3812345, 39.8987654)));
        emit(s);
    }
    view.AlwaysNorth(true);
    for (int i = 0; i <= 1800; ++i) {
        const double tilt = i * 0.05;
        view.AngleOf3D(tilt);
        view.UpdateMatrix(0, 0);
        std::string s = "tilt " + Num(tilt);
        s += " width " + Num(view.Lenth2Dto3D(10.0, CZQPointDouble(240.0, 0.0)));
        for (tagPOINT p : {tagPOINT{0, 0}, tagPOINT{479, 100}, tagPOINT{17, -900}})
            s += " 3d " + Pt(view.View2DTo3D(p));
        emit(s);
    }
}

// The pixels of polylines stroked by DrawPolyline, which computes in
// integers only: unlike cairo's, they must be the same on every target.
// Pseudo-random polylines through and beyond a 480 x 272 surface, every cap
// and join, opaque and translucent, a third of them clipped.
void StrokePixels(const Emit& emit) {
    CGraphics g;
    g.Initialize(480, 272, 0xF2EFE9);
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) & 0xFFFF);
    };
    for (int k = 0; k < 400; ++k) {
        std::vector<tagPOINT> p(static_cast<size_t>(1 + next() % 12));
        for (tagPOINT& q : p) {
            q.x = next() % 700 - 110;
            q.y = next() % 500 - 110;
        }
        const int left = next() % 480, top = next() % 272, right = next() % 480, bottom = next() % 272;
        const CZQRect clip(left, top, right, bottom);
        const unsigned int width = 1 + static_cast<unsigned int>(next() % 14);
        const unsigned long alpha = next() % 3 == 0 ? 0x40000000ul : 0ul;
        const unsigned long colour = alpha | (static_cast<unsigned long>(next()) << 8) | (next() % 256);
        const int cap = next() % 3, join = next() % 3;
        g.DrawPolyline(p.data(), static_cast<unsigned int>(p.size()), width, colour, CGraphics::LineCap(cap),
                       CGraphics::LineJoin(join), k % 3 == 0 ? &clip : nullptr);
    }
    std::string row;
    for (int y = 0; y < g.Height(); ++y) {
        row = "stroke row " + std::to_string(y);
        for (int x = 0; x < g.Width(); ++x) row += " " + std::to_string(g.GetPixel(x, y));
        emit(row);
    }
}

// The pixels of polygons filled by FillPolygonFixed and of sub-pixel lines
// stroked by DrawPolylineFixed, in integers only as DrawPolyline's:
// pseudo-random rings (one to three, some of them holes) in 1/64 pixel
// through and beyond the surface, antialiased or not, fractional widths,
// opaque and translucent, a third of them clipped.
void FixedPixels(const Emit& emit) {
    CGraphics g;
    g.Initialize(480, 272, 0xF2EFE9);
    uint32_t seed = 54321;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) & 0xFFFF);
    };
    for (int k = 0; k < 300; ++k) {
        std::vector<tagPOINT> p;
        std::vector<unsigned int> sizes(static_cast<size_t>(1 + next() % 3));
        for (unsigned int& n : sizes) {
            n = static_cast<unsigned int>(3 + next() % 20);
            for (unsigned int i = 0; i < n; ++i) {
                // One draw per statement: the order of operands is unspecified.
                const int x = (next() % 700 - 110) * 64;
                const int dx = next() % 64;
                const int y = (next() % 500 - 110) * 64;
                const int dy = next() % 64;
                p.push_back({x + dx, y + dy});
            }
        }
        const int left = next() % 480, top = next() % 272, right = next() % 480, bottom = next() % 272;
        const CZQRect clip(left, top, right, bottom);
        const unsigned long alpha = next() % 3 == 0 ? 0x40000000ul : 0ul;
        const unsigned long high = static_cast<unsigned long>(next()) << 8;
        const unsigned long colour = alpha | high | static_cast<unsigned long>(next() % 256);
        if (k % 2 == 0) {
            g.FillPolygonFixed(p.data(), sizes.data(), static_cast<unsigned int>(sizes.size()), colour, k % 5 != 0,
                               k % 3 == 0 ? &clip : nullptr);
        } else {
            const unsigned int width = 8 + static_cast<unsigned int>(next() % 600);
            const int cap = next() % 3;
            const int join = next() % 3;
            g.DrawPolylineFixed(p.data(), sizes[0], width, 0, colour, CGraphics::LineCap(cap),
                                CGraphics::LineJoin(join), k % 3 == 0 ? &clip : nullptr);
        }
    }
    std::string row;
    for (int y = 0; y < g.Height(); ++y) {
        row = "fixed row " + std::to_string(y);
        for (int x = 0; x < g.Width(); ++x) row += " " + std::to_string(g.GetPixel(x, y));
        emit(row);
    }
}

// 64-bit FNV-1a: small, byte order independent, and enough to tell streams apart.
uint64_t Fnv1a(const std::string& s, uint64_t h) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

// Every step of the sequence on a fresh map of the given size; returns the
// number of calls recorded. With `drawn` the recorder also draws each call,
// so the drawing library's continuation values (dash phase, label and
// symbol positions) feed the perspective renderer's next calls; without it
// they are a fixed function of the input and the stream is the map
// library's alone.
size_t DrawFrames(unsigned int width, unsigned int height, bool drawn, int& frames, const Emit& emit) {
    const CZQPointDouble origin(116.38, 39.9);
    const double pixel = 0.00001;
    zqtest::RecordingGraphics recorder(static_cast<int>(width), static_cast<int>(height), drawn);
    zqdigest::DigestScene scene(&recorder, origin, pixel);
    CZQMapObject map(width, height);
    map.MapView()->SetCenter(origin);
    map.MapView()->ScaleX(pixel);
    map.MapView()->ScaleY(pixel);
    map.AddMapDisplayElement(&scene);

    size_t calls = 0;
    for (const Step& step : kSteps) {
        step.change(map);
        recorder.Clear();
        map.Draw(step.dx, step.dy, 0xF2EFE9);
        ++frames;
        emit("frame " + std::to_string(frames) + (drawn ? " drawn " : " recorded ") + std::to_string(width) + "x" +
             std::to_string(height) + " " + step.what + " scroll " + std::to_string(step.dx) + "," +
             std::to_string(step.dy) + " tilt " + Num(map.MapView()->AngleOf3D()));
        emit(ViewLine(map.MapView(), map.Render3D()));
        for (const zqtest::Call& c : recorder.calls) emit(c.ToString());
        calls += recorder.calls.size();
    }
    map.RemoveMapDisplayElement(&scene);
    return calls;
}

}  // namespace

int main(int argc, char** argv) {
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dump") == 0) {
            dump = true;
        } else {
            std::fprintf(stderr, "usage: %s [--dump]\n", argv[0]);
            return 2;
        }
    }

    uint64_t hash = 0xCBF29CE484222325ull;
    const Emit emit = [&](const std::string& line) {
        hash = Fnv1a(line + "\n", hash);
        if (dump) std::printf("%s\n", line.c_str());
    };

    size_t calls = 0;
    int frames = 0;
    for (bool drawn : {false, true}) {
        calls += DrawFrames(480, 272, drawn, frames, emit);
        calls += DrawFrames(800, 480, drawn, frames, emit);
    }
    Sweep(emit);
    StrokePixels(emit);
    FixedPixels(emit);

    std::printf("frame-digest fnv1a64 %016" PRIx64 " calls %zu frames %d\n", hash, calls, frames);
    return 0;
}
