// Every allocation of the map's operations failing in turn: for n = 1, 2,
// 3 … the n-th allocation of the operation throws std::bad_alloc, until the
// operation runs through. After each failure: the failure reached the
// caller, nothing leaked (the blocks handed out are back; under the
// sanitizers the leak check also sees the process), the map is in the
// documented state, and the same call with allocations working draws the
// picture of a map that never failed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "AllocationFaults.h"
#include "FaultScene.h"
#include "TestSurface.h"
#include "ZQMap.h"

using namespace ZQ_Common;
using zqfaults::AllocationFaults;
using zqfaults::FaultScene;

namespace {

const unsigned kWidth = 160, kHeight = 120;
const unsigned long kBackground = 0xF2EFE9;
const CZQPointDouble kOrigin(100.5, 13.75);
const double kPixel = 0.00002;

/// A map of the scene, its view placed, no frame drawn yet.
struct Map {
    FaultScene scene{kOrigin, kPixel};
    std::unique_ptr<CZQMapObject> map;
    explicit Map(bool perspective = false) : map(new CZQMapObject(kWidth, kHeight)) {
        CZQMapView* v = map->MapView();
        v->SetCenter(kOrigin);
        v->ScaleX(kPixel);
        v->ScaleY(kPixel);
        if (perspective) {
            map->Render3D(true);
            v->AngleOf3D(30);
        }
        map->AddMapDisplayElement(&scene);
    }
    void Draw(int dx = 0, int dy = 0) { map->Draw(dx, dy, kBackground); }
    CGraphics Frame() const { return map->GetGraphics() ? *map->GetGraphics() : CGraphics(); }
};

// Kept where the optimiser must assume they are read, so that no allocation
// of the injection's own test is elided.
std::vector<int>* volatile sink[2];

bool Same(const CGraphics& a, const CGraphics& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && zqtest::MaxDifference(a, b) == 0;
}

/// Walks every allocation of `operation` on a fresh map made by `prepare`
/// (allocations working), then checks the state after a failure with
/// `afterFailure` and the recovery with `recover`, which returns the frame
/// to compare with `expected`. Counts blocks before `prepare` and after the
/// map is gone: a step that gives back fewer than it took leaked.
template <class Prepare, class Operation, class AfterFailure, class Recover>
AllocationFaults::Walk WalkMap(const CGraphics& expected, Prepare prepare, Operation operation,
                               AfterFailure afterFailure, Recover recover, bool persistent = false) {
    return AllocationFaults::WalkAll([&](unsigned long n) {
        const long live = AllocationFaults::Live();
        {
            std::unique_ptr<Map> m = prepare();
            const CGraphics before = m->Frame();
            bool swallowed = false;
            const bool threw = AllocationFaults::Arm(
                n, [&] { operation(*m); }, persistent, &swallowed);
            EXPECT_FALSE(swallowed) << "allocation " << n << " failed and nobody was told";
            if (threw) {
                afterFailure(*m, before);
                const CGraphics after = recover(*m);
                EXPECT_TRUE(Same(after, expected)) << "allocation " << n << ": the next call draws another picture";
            }
        }
        EXPECT_EQ(AllocationFaults::Live(), live) << "allocation " << n << ": blocks leaked";
        return !::testing::Test::HasFailure();
    });
}

/// The documented state of a map whose Draw failed: the last finished frame
/// is still the one shown.
void FrameKept(Map& m, const CGraphics& before) {
    ASSERT_NE(m.map->GetGraphics(), nullptr);
    EXPECT_TRUE(Same(m.Frame(), before)) << "a failed frame replaced the last finished one";
}

}  // namespace

TEST(AllocationFaults, TheInjectionReachesTheCallerAndCountsBlocks) {
    const long live = AllocationFaults::Live();
    EXPECT_TRUE(AllocationFaults::Arm(2, [] {
        std::unique_ptr<std::vector<int>> a(new std::vector<int>(4));
        sink[0] = a.get();
        std::unique_ptr<std::vector<int>> b(new std::vector<int>(4));
        sink[1] = b.get();
    }));
    EXPECT_FALSE(AllocationFaults::Arm(3, [] {
        std::unique_ptr<std::vector<int>> a(new std::vector<int>(4));
        sink[0] = a.get();
    }));
    EXPECT_EQ(AllocationFaults::Live(), live);
    void* p = nullptr;
    AllocationFaults::Arm(1, [&] { p = ::operator new(16, std::nothrow); });
    EXPECT_EQ(p, nullptr);
}

TEST(AllocationFaults, PixelBuffersReportTheFailure) {
    // Its pixels, a copy's and a loaded PNG's: each failure reaches the caller, nothing leaks.
    const std::string png = std::string(ZQ_TEST_OUTPUT_DIR) + "/faults-pixel-buffer.png";
    ASSERT_TRUE(CPixelBuffer(6, 4, 0x102030).SavePng(png));
    const CPixelBuffer source(6, 4, 0x102030);
    const std::function<void()> operations[] = {
        [] { CPixelBuffer b(64, 64, 0); },
        [&] { CPixelBuffer b(source); },
        [&] {
            CPixelBuffer b;
            b.LoadPng(png);
        },
    };
    for (const auto& op : operations) {
        const long live = AllocationFaults::Live();
        bool swallowed = false;
        EXPECT_TRUE(AllocationFaults::Arm(1, op, false, &swallowed));
        EXPECT_FALSE(swallowed);
        EXPECT_EQ(AllocationFaults::Live(), live);
    }
}

TEST(AllocationFaults, FullFrame) {
    Map reference;
    reference.Draw();
    const CGraphics expected = reference.Frame();
    const AllocationFaults::Walk w = WalkMap(
        expected,
        [] {
            auto m = std::make_unique<Map>();
            m->Draw();
            return m;
        },
        [](Map& m) { m.Draw(); }, FrameKept,
        [](Map& m) {
            m.Draw();
            return m.Frame();
        });
    EXPECT_TRUE(w.completed);
    EXPECT_GT(w.failures, 0u);
    RecordProperty("allocations", static_cast<int>(w.failures));
}

// Memory gone for good: from the n-th allocation on every one fails, so the
// unwinding itself meets failing allocations too.
TEST(AllocationFaults, FramesWhenMemoryIsGoneForGood) {
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "top-down");
        Map reference(perspective);
        reference.Draw();
        reference.Draw(7, -4);
        const CGraphics expected = reference.Frame();
        const AllocationFaults::Walk w = WalkMap(
            expected,
            [perspective] {
                auto m = std::make_unique<Map>(perspective);
                m->Draw();
                return m;
            },
            [](Map& m) { m.Draw(7, -4); }, FrameKept,
            [](Map& m) {
                m.Draw(7, -4);
                return m.Frame();
            },
            true);
        EXPECT_TRUE(w.completed);
        EXPECT_GT(w.failures, 0u);
    }
}

TEST(AllocationFaults, ScrolledFrame) {
    Map reference;
    reference.Draw();
    reference.Draw(7, -4);
    reference.Draw(7, -4);
    const CGraphics expected = reference.Frame();
    const AllocationFaults::Walk w = WalkMap(
        expected,
        [] {
            auto m = std::make_unique<Map>();
            m->Draw();
            m->Draw(7, -4);
            return m;
        },
        [](Map& m) { m.Draw(7, -4); }, FrameKept,
        [](Map& m) {
            m.Draw(7, -4);
            return m.Frame();
        });
    EXPECT_TRUE(w.completed);
    EXPECT_GT(w.failures, 0u);
}

TEST(AllocationFaults, PerspectiveFrame) {
    Map reference(true);
    reference.Draw();
    const CGraphics expected = reference.Frame();
    const AllocationFaults::Walk w = WalkMap(
        expected,
        [] {
            auto m = std::make_unique<Map>(true);
            return m;
        },
        [](Map& m) { m.Draw(); }, FrameKept,
        [](Map& m) {
            m.Draw();
            return m.Frame();
        });
    EXPECT_TRUE(w.completed);
    EXPECT_GT(w.failures, 0u);
}

// After a failed CreateBuffer the map has no surfaces (GetGraphics null, Draw
// draws nothing); the next CreateBuffer makes them.
TEST(AllocationFaults, CreateBuffer) {
    Map reference;
    reference.Draw();
    const CGraphics expected = reference.Frame();
    const AllocationFaults::Walk w = WalkMap(
        expected,
        [] {
            auto m = std::make_unique<Map>();
            m->Draw();
            m->map->ReleaseBuffer();
            return m;
        },
        [](Map& m) { m.map->CreateBuffer(); },
        [](Map& m, const CGraphics&) {
            EXPECT_EQ(m.map->GetGraphics(), nullptr);
            m.Draw();
            EXPECT_EQ(m.map->GetGraphics(), nullptr);
        },
        [](Map& m) {
            m.map->CreateBuffer();
            m.Draw();
            return m.Frame();
        });
    EXPECT_TRUE(w.completed);
    EXPECT_GT(w.failures, 0u);
}

// A copy that fails leaves nothing behind; the next copy shows the source's
// frame and scrolls on from it like the source.
TEST(AllocationFaults, CopyOfAMap) {
    Map reference;
    reference.Draw();
    reference.Draw(-5, 3);
    const CGraphics expected = reference.Frame();
    const AllocationFaults::Walk w = WalkMap(
        expected,
        [] {
            auto m = std::make_unique<Map>();
            m->Draw();
            return m;
        },
        [](Map& m) { CZQMapObject copy(*m.map); },
        [](Map& m, const CGraphics& before) { EXPECT_TRUE(Same(m.Frame(), before)); },
        [](Map& m) {
            CZQMapObject copy(*m.map);
            copy.Draw(-5, 3, kBackground);
            return *copy.GetGraphics();
        });
    EXPECT_TRUE(w.completed);
    EXPECT_GT(w.failures, 0u);
}

// A map whose assignment fails keeps its former parts: its last frame and
// its view, so its next frame is the one it would have drawn anyway.
TEST(AllocationFaults, AssignmentOfAMap) {
    Map reference;
    reference.Draw();
    reference.Draw(4, 4);
    const CGraphics expected = reference.Frame();
    Map other;
    other.map->MapView()->SetCenter(CZQPointDouble(kOrigin.x + 0.001, kOrigin.y));
    other.Draw();
    const AllocationFaults::Walk w = WalkMap(
        expected,
        [] {
            auto m = std::make_unique<Map>();
            m->Draw();
            return m;
        },
        [&other](Map& m) { *m.map = *other.map; },
        [](Map& m, const CGraphics& before) { EXPECT_TRUE(Same(m.Frame(), before)); },
        [](Map& m) {
            m.Draw(4, 4);
            return m.Frame();
        });
    EXPECT_TRUE(w.completed);
    EXPECT_GT(w.failures, 0u);
}

// The camera's operations, each followed by a frame: a pan, a zoom about a
// point, a turn, perspective on, a tilt, perspective off, a settle. The
// n-th allocation of the whole sequence fails; the frame that failed is
// drawn again with allocations working, the sequence goes on, and every
// frame from there matches the frame of a camera that never failed.
TEST(AllocationFaults, CameraOperations) {
    using Step = std::function<void(CZQMapCamera&)>;
    const std::vector<Step> steps = {
        [](CZQMapCamera& c) { c.Pan(9, -4); },
        [](CZQMapCamera& c) { c.Pan(-3, 6); },
        [](CZQMapCamera& c) { c.Zoom(1.5, CZQPointDouble(60, 50)); },
        [](CZQMapCamera& c) { c.Heading(30); },
        [](CZQMapCamera& c) { c.Perspective(true); },
        [](CZQMapCamera& c) { c.Tilt(45); },
        [](CZQMapCamera& c) { c.Perspective(false); },
        [](CZQMapCamera& c) { c.Pan(5, 5); },
        [](CZQMapCamera& c) { c.Settle(); },
    };
    std::vector<CGraphics> expected;
    {
        Map reference;
        CZQMapCamera camera(*reference.map);
        camera.Draw(kBackground);
        for (const Step& s : steps) {
            s(camera);
            camera.Draw(kBackground);
            expected.push_back(reference.Frame());
        }
    }
    const AllocationFaults::Walk w = AllocationFaults::WalkAll([&](unsigned long n) {
        const long live = AllocationFaults::Live();
        {
            Map m;
            CZQMapCamera camera(*m.map);
            camera.Draw(kBackground);
            zqfaults::Disarmed guard;
            AllocationFaults::FailAt(n);
            for (size_t k = 0; k < steps.size(); ++k) {
                steps[k](camera);
                std::unique_ptr<CGraphics> before;
                {
                    zqfaults::Unwatched own;
                    before.reset(new CGraphics(m.Frame()));
                }
                try {
                    camera.Draw(kBackground);
                } catch (const std::bad_alloc&) {
                    AllocationFaults::Disarm();
                    EXPECT_TRUE(Same(m.Frame(), *before)) << "allocation " << n << ", step " << k;
                    EXPECT_TRUE(camera.Draw(kBackground)) << "the failed frame is still waiting";
                }
                zqfaults::Unwatched own;
                EXPECT_TRUE(Same(m.Frame(), expected[k])) << "allocation " << n << ", step " << k;
            }
        }
        EXPECT_EQ(AllocationFaults::Live(), live) << "allocation " << n << ": blocks leaked";
        return !::testing::Test::HasFailure();
    });
    EXPECT_TRUE(w.completed);
    EXPECT_GT(w.failures, 0u);
}
