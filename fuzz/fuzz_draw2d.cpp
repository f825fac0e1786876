// Fuzz target: the drawing library's primitives on a small real surface.
//
// Input: surface width and height, a background colour, then up to
// kMaxOps operations, each an opcode byte followed by its arguments. Every
// argument may be any int32 (or any double for the phase); point lists,
// dash lists and gap colour lists hold up to a bound and the counts passed
// never exceed the lists (a larger count is the caller's error, not input).
// The paths of one input share a budget of points.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzMaterials.h"
#include "ZQMap.h"

using namespace ZQ_Common;
using zqfuzz::FuzzInput;
using zqfuzz::MakeColour;
using zqfuzz::MakeFont;
using zqfuzz::MakeImage;
using zqfuzz::MakePoint;
using zqfuzz::MakeRect;

namespace {

constexpr int kMaxOps = 48;
constexpr uint32_t kMaxPoints = 64;
constexpr uint32_t kMaxDashes = 16;
constexpr uint32_t kMaxGapColours = 8;

/// Points that the paths of one input may hold together. The slowest calls
/// cost up to about 12 ms per point in the sanitized build (tiny CJK labels
/// with halos, repeated densely along a path), so this keeps any input well
/// inside the fuzzer's timeout: a slow input points at one slow call.
constexpr size_t kPointBudget = 300;

/// What is left of kPointBudget.
struct Budget {
    size_t left = kPointBudget;
    bool Take(size_t n) {
        if (n > left) return false;
        left -= n;
        return true;
    }
};

/// A path of up to kMaxPoints points; empty (its points read all the same)
/// once the budget is spent.
std::vector<tagPOINT> MakePath(FuzzInput& in, int32_t extent, Budget& budget) {
    std::vector<tagPOINT> points(in.Below(kMaxPoints + 1));
    for (tagPOINT& p : points) p = MakePoint(in, extent);
    if (!budget.Take(points.size())) points.clear();
    return points;
}

/// A count for a list of n: n itself, or sometimes anything up to n
/// (zero and negative values included).
int CountUpTo(FuzzInput& in, size_t n) {
    const int whole = static_cast<int>(n);
    if (in.Byte() % 8 != 0) return whole;
    const int v = in.Int();
    return v < whole ? v : whole;
}

/// Dashes in pixels: mostly short, sometimes any int32.
std::vector<int> MakeDashes(FuzzInput& in) {
    std::vector<int> dashes(in.Below(kMaxDashes + 1));
    for (int& d : dashes) d = in.Byte() % 4 == 0 ? in.Int() : static_cast<int>(in.Below(40));
    return dashes;
}

std::vector<int> MakeGapColours(FuzzInput& in) {
    std::vector<int> colours(in.Below(kMaxGapColours + 1));
    for (int& c : colours) c = static_cast<int>(MakeColour(in));
    return colours;
}

int* DataOrNull(std::vector<int>& v, FuzzInput& in) { return v.empty() && in.Bool() ? nullptr : v.data(); }

void RunOps(FuzzInput& in, CGraphics& g, CGraphics& other) {
    Budget budget;
    const int32_t extent = g.Width() > g.Height() ? g.Width() : g.Height();
    for (int op = 0; op < kMaxOps && !in.Done(); ++op) {
        switch (in.Byte() % 16) {
            case 0: {
                const tagPOINT a = MakePoint(in, extent), b = MakePoint(in, extent);
                const unsigned int width = in.Byte() % 4 == 0 ? in.UInt() : in.Below(12);
                g.DrawLine(CZQPoint(a), CZQPoint(b), width, MakeColour(in));
                break;
            }
            case 1: {
                const tagPOINT a = MakePoint(in, extent);
                const unsigned int wa = in.Byte() % 4 == 0 ? in.UInt() : in.Below(30);
                const tagPOINT b = MakePoint(in, extent);
                const unsigned int wb = in.Byte() % 4 == 0 ? in.UInt() : in.Below(30);
                const unsigned long colour = MakeColour(in);
                g.DrawTrapeziumLine(a, wa, b, wb, colour, in.Bool());
                break;
            }
            case 2: {
                std::vector<tagPOINT> ring = MakePath(in, extent, budget);
                const bool null = ring.empty() && in.Bool();
                g.Polygon(null ? nullptr : ring.data(), ring.size(), MakeColour(in));
                break;
            }
            case 3: {
                std::vector<tagPOINT> path = MakePath(in, extent, budget);
                const int count = CountUpTo(in, path.size());
                const int width = in.Byte() % 4 == 0 ? in.Int() : static_cast<int>(in.Below(12));
                std::vector<int> dashes = MakeDashes(in);
                const int dashCount = CountUpTo(in, dashes.size());
                std::vector<int> gaps = MakeGapColours(in);
                const int gapCount = CountUpTo(in, gaps.size());
                const unsigned long colour = MakeColour(in);
                const double phase = in.Byte() % 2 ? in.Double() : in.Below(100);
                tagPOINT* points = path.empty() && in.Bool() ? nullptr : path.data();
                int* dashList = DataOrNull(dashes, in);
                int* gapList = DataOrNull(gaps, in);
                const double reached =
                    g.DrawDashedline(points, count, width, dashList, dashCount, gapList, gapCount, colour, phase);
                // Continuing from the phase reached is what a caller does next.
                if (in.Bool() && !path.empty() && budget.Take(path.size()))
                    g.DrawDashedline(path.data(), count, width, dashes.data(), dashCount, gaps.data(), gapCount, colour,
                                     reached);
                break;
            }
            case 4: {
                CZQFont font = MakeFont(in);
                const std::wstring text = in.Text(24);
                std::vector<tagPOINT> path = MakePath(in, extent, budget);
                const unsigned int count = in.Below(static_cast<uint32_t>(path.size()) + 1);
                const unsigned int spacing = in.Byte() % 4 == 0 ? in.UInt() : in.Below(60);
                const unsigned int position = in.Byte() % 2 ? in.UInt() : in.Below(60);
                const unsigned int next =
                    g.DrawTextAlongLine(&font, text, path.empty() ? nullptr : path.data(), count, spacing, position);
                if (in.Bool() && !path.empty() && budget.Take(path.size()))
                    g.DrawTextAlongLine(&font, text, path.data(), count, spacing, next);
                break;
            }
            case 5: {
                CPixelBuffer image = MakeImage(in);
                std::vector<tagPOINT> path = MakePath(in, extent, budget);
                const unsigned int count = in.Below(static_cast<uint32_t>(path.size()) + 1);
                const unsigned int spacing = in.Byte() % 4 == 0 ? in.UInt() : in.Below(60);
                const unsigned int turn = in.Byte() % 2 ? in.UInt() : 0;
                const unsigned int offset = in.Byte() % 4 == 0 ? in.UInt() : in.Below(20);
                const unsigned int transparency = in.Byte() % 2 ? in.UInt() : in.Below(256);
                const unsigned int position = in.Byte() % 2 ? in.UInt() : in.Below(60);
                const unsigned int next = g.DrawImageAlongLine(path.empty() ? nullptr : path.data(), count, &image,
                                                               spacing, turn, offset, transparency, 0, position);
                if (in.Bool() && !path.empty() && budget.Take(path.size()))
                    g.DrawImageAlongLine(path.data(), count, &image, spacing, turn, offset, transparency, 0, next);
                break;
            }
            case 6: {
                CZQFont font = MakeFont(in);
                CZQRect rect = MakeRect(in, extent);
                const std::wstring text = in.Text(24);
                const AlignType align = static_cast<AlignType>(in.Below(16));
                g.TextOut(&font, &rect, text.c_str(), align);
                break;
            }
            case 7: {
                CPixelBuffer image = MakeImage(in);
                CZQRect dest = MakeRect(in, extent), source = MakeRect(in, extent);
                CZQPoint origin(MakePoint(in, extent));
                const uint8_t nulls = in.Byte();
                g.DrawImage(nulls & 1 ? nullptr : &dest, &image, nulls & 2 ? nullptr : &source,
                            nulls & 4 ? nullptr : &origin);
                break;
            }
            case 8: {
                CZQRect dest = MakeRect(in, extent), source = MakeRect(in, extent);
                CZQPoint origin(MakePoint(in, extent));
                const uint8_t nulls = in.Byte();
                // Onto itself (a scroll copy) or from a surface of another size.
                CGraphics* from = nulls & 8 ? &other : &g;
                g.DrawImage(nulls & 1 ? nullptr : &dest, from, nulls & 2 ? nullptr : &source,
                            nulls & 4 ? nullptr : &origin);
                break;
            }
            case 9: g.ClearColor(MakeColour(in)); break;
            case 10: {
                CZQFont font = MakeFont(in);
                const std::wstring text = in.Text(24);
                int w = 0, h = 0;
                g.MeasureText(&font, text.c_str(), w, h);
                g.TextAdvance(&font, text);
                break;
            }
            case 11: {
                // The rectangle helpers the renderers clip with.
                CZQRect r = MakeRect(in, extent), s = MakeRect(in, extent), out;
                tagPOINT a = MakePoint(in, extent), b = MakePoint(in, extent);
                r.Intersect(a, b);
                CZQRect::Intersect(&out, &r, &s);
                CZQRect::Intersect(&r, &r, &s);
                const long dx = in.Int(), dy = in.Int();
                // Long is 64 bits here: shifts beyond the int32 range too.
                r.Move(in.Bool() ? dx : dx * 0x100000000L, dy);
                const long cx = in.Int(), cy = in.Int();
                r.Contains(cx, cy);
                r.Width();
                r.Height();
                break;
            }
            case 12: {
                // Reading the surface back, as a host copying a frame does.
                const int px = in.Int(), py = in.Int();
                g.GetPixel(px, py);
                std::vector<uint16_t> panel(static_cast<size_t>(g.Width()) * (g.Height() > 0 ? g.Height() : 0) + 1);
                g.ToRGB565(panel.data(), 2 * g.Width());
                g.ToRGB565Dithered(panel.data(), 2 * g.Width());
                CPixelBuffer copy(g);
                copy.GetPixel(py, px);
                break;
            }
            case 13: other = g; break;
            case 14: {
                // Drawing on a surface that never got a size must do nothing.
                CGraphics empty;
                tagPOINT p[3] = {MakePoint(in, extent), MakePoint(in, extent), MakePoint(in, extent)};
                empty.Polygon(p, 3, 0);
                empty.DrawLine(CZQPoint(p[0]), CZQPoint(p[1]), 3, 0);
                empty.DrawPolyline(p, 3, 3, 0, CGraphics::LINE_CAP_ROUND, CGraphics::LINE_JOIN_MITER, nullptr);
                int dash[2] = {3, 2};
                const double phase = in.Double();
                empty.DrawDashedline(p, 3, 2, dash, 2, nullptr, 0, 0, phase);
                CZQFont font;
                const unsigned int spacing = in.UInt(), position = in.UInt();
                empty.DrawTextAlongLine(&font, L"ab", p, 3, spacing, position);
                break;
            }
            default: {
                // A polyline drawn segment by segment, as the renderers do.
                std::vector<tagPOINT> path = MakePath(in, extent, budget);
                const unsigned int width = in.Byte() % 4 == 0 ? in.UInt() : in.Below(12);
                const unsigned long colour = MakeColour(in);
                for (size_t i = 1; i < path.size(); ++i)
                    g.DrawTrapeziumLine(path[i - 1], width, path[i], width + 2, colour, i % 2 == 0);
                // And as one stroke, any cap and join (out-of-range values
                // included), with or without a clip of any corners.
                if (in.Bool()) {
                    const auto cap = static_cast<CGraphics::LineCap>(in.Byte() % 4);
                    const auto join = static_cast<CGraphics::LineJoin>(in.Byte() % 4);
                    const tagPOINT c0 = MakePoint(in, extent), c1 = MakePoint(in, extent);
                    const CZQRect clip(c0.x, c0.y, c1.x, c1.y);
                    g.DrawPolyline(path.empty() && in.Bool() ? nullptr : path.data(),
                                   static_cast<unsigned>(path.size()), width, colour, cap, join,
                                   in.Bool() ? &clip : nullptr);
                }
                break;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int width = 1 + static_cast<int>(in.Below(64));
    const int height = 1 + static_cast<int>(in.Below(48));
    CGraphics g;
    if (!g.Initialize(width, height, MakeColour(in))) return 0;
    CGraphics other;
    other.Initialize(1 + static_cast<int>(in.Below(32)), 1 + static_cast<int>(in.Below(32)), MakeColour(in));
    RunOps(in, g, other);
    return 0;
}
