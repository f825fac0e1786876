// Fuzz target: both renderers through a real map object, with any view.
//
// Input: the map's size, up to three display elements (each a length and a
// script of renderer operations, FuzzScriptElement), then up to kMaxOps map
// and view operations: frames with any scroll, mode switches, every view
// setter with any double (NaN, infinities, ±1e308, scale 0, any rotation
// and tilt), conversions, buffer release and re-creation, element order
// changes and copies of the map. A full frame and a scrolled one end every
// input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "FuzzInput.h"
#include "FuzzMaterials.h"
#include "FuzzScriptElement.h"
#include "ZQMap.h"

using namespace ZQ_Common;
using zqfuzz::FuzzInput;
using zqfuzz::FuzzScriptElement;
using zqfuzz::MakeColour;

namespace {

constexpr int kMaxOps = 24;
/// Frames drawn by the operations (copies' frames included); two more end
/// every input. Each frame renders every element's script again.
constexpr int kMaxFrames = 6;
/// Points that all drawing calls of one input may use together (an image
/// or a text rectangle counts 1 or 2). The slowest calls cost up to about
/// 12 ms per point in the sanitized build (tiny CJK labels with halos,
/// repeated densely along a path), so this keeps any input well inside the
/// fuzzer's timeout: a slow input points at one slow call, not at a sum.
constexpr size_t kPointBudget = 300;
constexpr uint32_t kMaxElements = 3;
constexpr uint32_t kMaxScript = 1024;

/// Mostly a small screen; sometimes 0, 1, or a size the drawing library
/// refuses (the map then draws into empty surfaces).
unsigned int Side(FuzzInput& in, uint32_t usual) {
    static const unsigned int kHuge[] = {32768u, 65535u, 1u << 31, 0xFFFFFFFFu};
    switch (in.Byte() % 16) {
        case 0: return 0;
        case 1: return 1;
        case 2: return kHuge[in.Below(4)];
        default: return 2 + in.Below(usual - 1);
    }
}

/// Geographic units per pixel: a map-like 1e-8 … 2, or any double.
double Scale(FuzzInput& in) {
    if (in.Byte() % 4 == 3) return in.Double();
    const double mantissa = 1.0 + in.U16() / 65535.0;
    return mantissa * std::pow(10.0, -static_cast<double>(in.Below(9)));
}

/// A scroll: none, a few pixels, or any int32.
void Scroll(FuzzInput& in, int& dx, int& dy) {
    switch (in.Byte() % 4) {
        case 0: dx = dy = 0; return;
        case 3:
            dx = in.Int();
            dy = in.Int();
            return;
        default: dx = static_cast<int>(in.Below(61)) - 30; dy = static_cast<int>(in.Below(61)) - 30;
    }
}

int SmallOrAny(FuzzInput& in, int small) {
    return in.Byte() % 4 == 0 ? in.Int() : static_cast<int>(in.Below(2 * small + 1)) - small;
}

void SetView(FuzzInput& in, CZQMapView& view) {
    switch (in.Byte() % 10) {
        case 0: {
            const double x = in.Near(100.5, 2.0);
            const CZQPointDouble c(x, in.Near(13.75, 2.0));
            if (in.Bool())
                view.Center(c);
            else
                view.SetCenter(c);
            break;
        }
        case 1: view.ScaleX(Scale(in)); break;
        case 2: view.ScaleY(Scale(in)); break;
        case 3: {
            const double sx = Scale(in);
            view.SetScaleXY(sx, Scale(in));
            break;
        }
        case 4: view.Rotate(in.Byte() % 2 ? in.Double() : in.U16() / 65535.0 * 7.0 - 0.5); break;
        case 5: view.AlwaysNorth(in.Bool()); break;
        case 6: {
            const uint8_t how = in.Byte() % 4;
            if (how == 0) view.LookUp();
            if (how == 1) view.OverLook();
            if (how >= 2) view.AngleOf3D(in.Byte() % 2 ? in.Double() : static_cast<double>(in.Below(120)) - 10.0);
            break;
        }
        case 7:
            if (in.Bool())
                view.Enlarged(SmallOrAny(in, 8));
            else
                view.LengthEnlarged(SmallOrAny(in, 8));
            break;
        case 8: {
            tagPOINT p;
            p.x = SmallOrAny(in, 200);
            p.y = SmallOrAny(in, 200);
            view.CenterOnScreen(p);
            break;
        }
        default:
            // The view's own mode flag, without switching the renderer.
            view.SetMode(in.Bool());
            break;
    }
}

/// What a host asks the view between frames: touches back to the map,
/// perspective points and widths, the visible area.
void AskView(FuzzInput& in, CZQMapView& view) {
    const double x = in.Near(100.5, 2.0);
    const CZQPointDouble gp(x, in.Near(13.75, 2.0));
    view.GpToVp(gp);
    const double vx = in.Near(0.0, 1000.0);
    view.VpToGp(CZQPointDouble(vx, in.Near(0.0, 1000.0)));
    tagPOINT p;
    p.x = SmallOrAny(in, 300);
    p.y = SmallOrAny(in, 300);
    view.View2DTo3D(p);
    const double length = in.Double();
    view.Lenth2Dto3D(length, CZQPointDouble(p.x, p.y));
    view.GetViewRect();
    view.IsDiffrentMode();
    // The inverse projection and the perspective footprint, on the values
    // drawn above (no further input).
    CZQPointDouble flat;
    view.View3DTo2D(CZQPointDouble(vx, length), flat);
    view.View3DTo2D(CZQPointDouble(p.x, p.y), flat);
    view.Horizon3D();
    CZQPointDouble footprint[4];
    view.GetViewFootprint3D(footprint, p.y);
}

void RunOps(FuzzInput& in, CZQMapObject& map, std::vector<std::unique_ptr<FuzzScriptElement>>& elements) {
    int frames = 0;
    for (int op = 0; op < kMaxOps && !in.Done(); ++op) {
        switch (in.Byte() % 16) {
            case 0:
            case 1:
            case 2: {
                int dx, dy;
                Scroll(in, dx, dy);
                const unsigned long colour = MakeColour(in);
                if (frames++ < kMaxFrames) map.Draw(dx, dy, colour);
                break;
            }
            case 3: map.Render3D(in.Bool()); break;
            case 4:
            case 5:
            case 6:
            case 7: SetView(in, *map.MapView()); break;
            case 8: AskView(in, *map.MapView()); break;
            case 9: {
                int dx, dy;
                Scroll(in, dx, dy);
                map.Update(dx, dy);
                break;
            }
            case 10:
                if (in.Bool())
                    map.ReleaseBuffer();
                else
                    map.CreateBuffer();
                break;
            case 11: {
                FuzzScriptElement* e = elements[in.Below(static_cast<uint32_t>(elements.size()))].get();
                const uint8_t how = in.Byte() % 3;
                if (how == 0) map.Above(e, SmallOrAny(in, 6));
                if (how == 1) map.RemoveMapDisplayElement(e);
                if (how == 2) map.AddMapDisplayElement(e);
                break;
            }
            case 12: {
                const int x = SmallOrAny(in, 20);
                map.MapRender()->SetOffset(x, SmallOrAny(in, 20));
                break;
            }
            case 13: {
                // A copy draws on its own, then may replace the original.
                CZQMapObject copy(map);
                int dx, dy;
                Scroll(in, dx, dy);
                const unsigned long colour = MakeColour(in);
                if (frames++ < kMaxFrames) copy.Draw(dx, dy, colour);
                if (in.Bool()) map = copy;
                break;
            }
            case 14: {
                // The host reads the finished frame.
                CGraphics* frame = map.GetGraphics();
                if (frame && frame->Width() > 0 && frame->Height() > 0) {
                    std::vector<uint16_t> panel(static_cast<size_t>(frame->Width()) * frame->Height());
                    frame->ToRGB565(panel.data(), 2 * frame->Width());
                }
                break;
            }
            default: {
                const unsigned int w = static_cast<unsigned int>(in.Below(200)), h = in.Below(200);
                map.MapView()->SetViewSize(w, h);
                break;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const unsigned int width = Side(in, 96);
    const unsigned int height = Side(in, 64);
    // Elements first: the map only points at them, so they must outlive it.
    size_t budget = kPointBudget;
    std::vector<std::unique_ptr<FuzzScriptElement>> elements;
    const uint32_t count = 1 + in.Below(kMaxElements);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t length = in.Below(kMaxScript + 1);
        elements.emplace_back(new FuzzScriptElement(in.Bytes(length), &budget));
    }
    // A side past 32767 pixels is refused with std::length_error, as the
    // map object documents; anything else thrown here is a fault.
    std::unique_ptr<CZQMapObject> made;
    try {
        made.reset(new CZQMapObject(width, height));
    } catch (const std::length_error&) {
        if (width <= 32767 && height <= 32767) std::abort();
        return 0;
    }
    CZQMapObject& map = *made;
    for (auto& e : elements) map.AddMapDisplayElement(e.get());
    map.MapView()->SetCenter(CZQPointDouble(100.5, 13.75));
    map.MapView()->ScaleX(0.0001);
    map.MapView()->ScaleY(0.0001);
    RunOps(in, map, elements);
    map.Draw(0, 0, 0xF2EFE9);
    map.Draw(5, -3, 0xF2EFE9);
    return 0;
}
