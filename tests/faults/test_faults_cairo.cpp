// Every allocation cairo makes while a frame is drawn failing in turn
// (malloc returning null, made by cairo's own code), each in a child
// process: when cairo survives the failure, the next frame with allocations
// working must draw the picture of a map that never failed; the steps that
// end the process inside cairo (its scan converters, see tests/README.md)
// are counted and printed, as nothing outside cairo can prevent them.
// Built without sanitizers only: they own malloc.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "CairoMallocFaults.h"
#include "FaultScene.h"
#include "TestSurface.h"
#include "ZQMap.h"

using namespace ZQ_Common;
using zqfaults::CairoMallocFaults;

namespace {

const unsigned long kBackground = 0xF2EFE9;

struct Map {
    zqfaults::FaultScene scene{CZQPointDouble(100.5, 13.75), 0.00002};
    CZQMapObject map{160, 120};
    explicit Map(bool perspective) {
        CZQMapView* v = map.MapView();
        v->SetCenter(CZQPointDouble(100.5, 13.75));
        v->ScaleX(0.00002);
        v->ScaleY(0.00002);
        if (perspective) map.Render3D(true);
        map.AddMapDisplayElement(&scene);
    }
};

/// What one step did: the failing frame and the next one ran in a child
/// process, so that a failure cairo does not survive ends only the child.
enum Outcome { Recovered, WrongPicture, Died, NotReached };

Outcome Step(bool perspective, unsigned long n, const CGraphics& expected, int& signal) {
    std::fflush(nullptr);
    // ZQ_CAIRO_FAULT_IN_PROCESS=1 runs the steps without a child, so that a
    // debugger shows where cairo ends the process (ZQ_CAIRO_FAULT_FROM=n
    // starts the walk at allocation n).
    const char* inProcess = std::getenv("ZQ_CAIRO_FAULT_IN_PROCESS");
    const pid_t child = inProcess && *inProcess == '1' ? 0 : fork();
    if (child == 0) {
        Map m(perspective);
        m.map.Draw(0, 0, kBackground);
        CairoMallocFaults::FailAt(n);
        m.map.Draw(0, 0, kBackground);
        CairoMallocFaults::Disarm();
        const bool hit = CairoMallocFaults::Hit();
        m.map.Draw(0, 0, kBackground);
        const bool same = zqtest::MaxDifference(*m.map.GetGraphics(), expected) == 0;
        const Outcome o = !hit ? NotReached : same ? Recovered : WrongPicture;
        if (inProcess && *inProcess == '1') return o;
        _exit(o);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        signal = WTERMSIG(status);
        return Died;
    }
    return static_cast<Outcome>(WEXITSTATUS(status));
}

void Walk(bool perspective) {
    ASSERT_TRUE(CairoMallocFaults::Available());
    Map reference(perspective);
    reference.map.Draw(0, 0, kBackground);
    reference.map.Draw(0, 0, kBackground);
    const CGraphics expected = *reference.map.GetGraphics();
    size_t counts[4] = {0, 0, 0, 0};
    std::string died;
    const char* from = std::getenv("ZQ_CAIRO_FAULT_FROM");
    for (unsigned long n = from ? std::strtoul(from, nullptr, 10) : 1; n < 100000; ++n) {
        int signal = 0;
        const Outcome o = Step(perspective, n, expected, signal);
        if (o == NotReached) break;
        ++counts[o];
        if (o == Died && died.size() < 200)
            died += " " + std::to_string(n) + " (signal " + std::to_string(signal) + ")";
        EXPECT_NE(o, WrongPicture) << "cairo allocation " << n
                                   << ": the next frame differs from a frame that never failed";
    }
    std::printf("cairo allocations of the frame: %zu recovered, %zu left a wrong picture, %zu ended the process:%s\n",
                counts[Recovered], counts[WrongPicture], counts[Died], died.c_str());
    EXPECT_GT(counts[Recovered], 0u);
}

}  // namespace

TEST(CairoMallocFaults, TopDownFrame) { Walk(false); }
TEST(CairoMallocFaults, PerspectiveFrame) { Walk(true); }
