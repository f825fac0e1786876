// CZQRect: segment clipping, rectangle intersection, moving and containment.
#include <gtest/gtest.h>

#include <climits>

#include "ZQPoint.h"
#include "ZQRect.h"

using namespace ZQ_Common;

TEST(Rect, SegmentIntersect) {
    const CZQRect r(0, 0, 9, 9);
    struct Case {
        const char* name;
        tagPOINT a, b;
        bool meets;
        tagPOINT wantA, wantB;
    } cases[] = {
        {"inside stays put", {2, 3}, {7, 8}, true, {2, 3}, {7, 8}},
        {"crosses left to right", {-5, 5}, {15, 5}, true, {0, 5}, {9, 5}},
        {"crosses bottom to top", {4, 20}, {4, -20}, true, {4, 9}, {4, 0}},
        {"one end outside", {5, 5}, {5, 30}, true, {5, 5}, {5, 9}},
        {"diagonal through corners", {-10, -10}, {20, 20}, true, {0, 0}, {9, 9}},
        {"nearest pixel to the crossing", {-3, 0}, {7, 4}, true, {0, 1}, {7, 4}},
        {"touches a corner", {-5, 5}, {5, -5}, true, {0, 0}, {0, 0}},
        {"runs along an edge", {-4, 9}, {14, 9}, true, {0, 9}, {9, 9}},
        {"passes above", {-5, -1}, {15, -1}, false, {-5, -1}, {15, -1}},
        {"passes by a corner", {-5, 4}, {4, -6}, false, {-5, 4}, {4, -6}},
        {"point inside", {3, 3}, {3, 3}, true, {3, 3}, {3, 3}},
        {"point outside", {10, 3}, {10, 3}, false, {10, 3}, {10, 3}},
        {"int32 limits row", {INT32_MIN, 5}, {INT32_MAX, 5}, true, {0, 5}, {9, 5}},
        {"int32 limits diagonal", {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, true, {0, 0}, {9, 9}},
        {"int32 limits miss",
         {INT32_MIN, INT32_MAX},
         {INT32_MAX, INT32_MAX},
         false,
         {INT32_MIN, INT32_MAX},
         {INT32_MAX, INT32_MAX}},
    };
    for (const Case& c : cases) {
        tagPOINT a = c.a, b = c.b;
        EXPECT_EQ(r.Intersect(a, b), c.meets) << c.name;
        EXPECT_EQ(a, c.wantA) << c.name;
        EXPECT_EQ(b, c.wantB) << c.name;
    }
    // An empty rectangle meets nothing.
    tagPOINT a{0, 0}, b{5, 5};
    EXPECT_FALSE(CZQRect(5, 5, 4, 9).Intersect(a, b));
    EXPECT_EQ(a, (tagPOINT{0, 0}));
}

TEST(Rect, RectIntersect) {
    struct Case {
        CZQRect a, b;
        bool meets;
        CZQRect want;
    } cases[] = {
        {CZQRect(0, 0, 9, 9), CZQRect(5, 5, 14, 14), true, CZQRect(5, 5, 9, 9)},
        {CZQRect(0, 0, 9, 9), CZQRect(2, 3, 4, 5), true, CZQRect(2, 3, 4, 5)},   // contained
        {CZQRect(0, 0, 9, 9), CZQRect(9, 0, 20, 9), true, CZQRect(9, 0, 9, 9)},  // shared edge column
        {CZQRect(0, 0, 9, 9), CZQRect(10, 0, 20, 9), false, CZQRect()},          // adjacent, disjoint
        {CZQRect(0, 0, 9, 9), CZQRect(3, 3, 2, 5), false, CZQRect()},            // empty b
        {CZQRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), CZQRect(-1, -2, 3, 4), true, CZQRect(-1, -2, 3, 4)},
    };
    for (const Case& c : cases) {
        for (int order = 0; order < 2; ++order) {
            CZQRect a = order ? c.b : c.a, b = order ? c.a : c.b;
            CZQRect out(7, 7, 7, 7);
            EXPECT_EQ(CZQRect::Intersect(&out, &a, &b), c.meets);
            EXPECT_EQ(out, c.meets ? c.want : CZQRect(7, 7, 7, 7));
            // out may be one of the inputs.
            CZQRect self = a;
            EXPECT_EQ(CZQRect::Intersect(&self, &self, &b), c.meets);
            EXPECT_EQ(self, c.meets ? c.want : a);
        }
    }
}

TEST(Rect, MoveSaturatesAndContainsIsInclusive) {
    CZQRect r(0, 0, 9, 4);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 5);
    r.Move(3, -2);
    EXPECT_EQ(r, CZQRect(3, -2, 12, 2));
    // Sizes of rectangles wider than int32 saturate instead of overflowing.
    EXPECT_EQ(CZQRect(INT32_MIN, 0, INT32_MAX, 0).Width(), INT32_MAX);
    EXPECT_EQ(CZQRect(0, INT32_MIN, 0, INT32_MAX).Height(), INT32_MAX);
    EXPECT_EQ(CZQRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN).Width(), INT32_MIN);
    // Every edge saturates whether long has 64 bits (x86-64) or 32 (armel).
    CZQRect far(10, -10, 20, -5);
    far.Move(LONG_MAX, LONG_MIN);  // no overflow on the way
    EXPECT_EQ(far, CZQRect(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN));
    CZQRect edge(INT32_MAX - 1, 0, INT32_MAX, 0);
    edge.Move(5, 0);
    EXPECT_EQ(edge, CZQRect(INT32_MAX, 0, INT32_MAX, 0));

    const CZQRect c(2, 3, 5, 7);
    struct Case {
        long x, y;
        bool in;
    } cases[] = {{2, 3, true},  {5, 7, true},  {5, 3, true},         {3, 5, true},        {1, 3, false},
                 {6, 7, false}, {2, 8, false}, {LONG_MAX, 5, false}, {3, LONG_MIN, false}};
    for (const Case& k : cases) EXPECT_EQ(c.Contains(k.x, k.y), k.in) << k.x << "," << k.y;
    EXPECT_FALSE(CZQRect(5, 5, 4, 5).Contains(4, 5));
    EXPECT_TRUE(CZQRect().Contains(0, 0));

    // Points from long saturate.
    const CZQPoint p(LONG_MAX, LONG_MIN);
    EXPECT_EQ(p.x, INT32_MAX);
    EXPECT_EQ(p.y, INT32_MIN);
}
