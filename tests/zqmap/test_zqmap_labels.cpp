// The label placer: overlap, world pixels, repeated names.
#include <gtest/gtest.h>

#include <cmath>

#include "LabelPlacer.h"

using zqmap::LabelPlacer;

// Exercises a label placer that holds state between calls: Reset sets the scale and rotation, and
// what is placed or noted afterwards decides later answers. Here one placer runs through the whole
// table, so the order of the rows matters: each box is judged against those accepted before it.
// Boxes that share only an edge do not overlap.
TEST(ZqmapLabelPlacer, AcceptsOnlyBoxesThatOverlapNothingPlaced) {
    struct Case {
        const char* what;
        LabelPlacer::Box box;
        bool placed;
    } cases[] = {
        {"first", {-1000, -1000, -900, -980}, true},
        {"same spot", {-950, -990, -940, -985}, false},
        {"touching the right edge", {-900, -1000, -850, -980}, true},
        {"overlapping by a hair", {-850.5, -999, -800, -990}, false},
        {"another cell row, negative", {-1000, -60000, -990, -59990}, true},
        {"far positive", {3.0e9, 1.0e9, 3.0e9 + 50, 1.0e9 + 10}, true},
        {"inverted", {10, 10, 0, 0}, false},
        {"not a number", {NAN, 0, 5, 5}, false},
        {"wider than any label", {0, 0, 1.0e6, 10}, false},
    };
    LabelPlacer placer;
    placer.Reset(1e-5, 1e-5, 0.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placer.TryPlace({c.box}), c.placed);
    }
    // Only the four accepted boxes count; refused ones leave nothing behind.
    EXPECT_EQ(placer.Count(), 4u);
    // A label of several boxes is placed whole or not at all.
    EXPECT_FALSE(placer.TryPlace({{5000, 5000, 5010, 5010}, {-949, -989, -941, -986}}));
    // The first box of the refused pair was free by itself, so this shows that the refusal did not
    // reserve it.
    EXPECT_TRUE(placer.Free({{5000, 5000, 5010, 5010}}));
}

TEST(ZqmapLabelPlacer, WorldPixelsFollowTheViewsFlatTransform) {
    LabelPlacer placer;
    const double pi = 3.14159265358979323846;
    placer.Reset(0.5, 0.25, pi / 2);
    double x, y;
    // Scale (1/0.5, −1/0.25) then a quarter turn clockwise, as the view does:
    // east goes down the screen, north goes right.
    placer.ToWorld(ZQ_Common::CZQPointDouble(1, 0), x, y);
    // One degree east is 1/0.5 = 2 pixels right, which the turn makes 2 down.
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
    placer.ToWorld(ZQ_Common::CZQPointDouble(0, 1), x, y);
    EXPECT_NEAR(x, 4, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    EXPECT_TRUE(placer.Matches(0.5, 0.25, pi / 2));
    EXPECT_FALSE(placer.Matches(0.5, 0.25, 0));
}

TEST(ZqmapLabelPlacer, RemembersWhereANameWasPlaced) {
    LabelPlacer placer;
    placer.Reset(1, 1, 0);
    placer.NoteText(L"Rama IV Rd", -100, -100);
    // The offset is 200 on both axes, about 283 in a straight line and within 320; the next point
    // is 400 away in x alone.
    EXPECT_TRUE(placer.NearSameText(L"Rama IV Rd", 100, 100, 320));
    EXPECT_FALSE(placer.NearSameText(L"Rama IV Rd", 300, 100, 320));
    EXPECT_FALSE(placer.NearSameText(L"Rama I Rd", -100, -100, 320));
    placer.Reset(1, 1, 0);
    // Reset also forgets the noted names, so even the exact spot no longer matches.
    EXPECT_FALSE(placer.NearSameText(L"Rama IV Rd", -100, -100, 320));
}
