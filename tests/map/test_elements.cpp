// Display elements and the order in which a map draws them.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ZQMap.h"

using namespace ZQ_Common;

namespace {

// Appends its name to a shared log on every Render and counts its own
// destruction, so a test sees the drawing order and that the map never
// destroys an element.
class NamedElement : public CZQDisplayElementBase {
public:
    NamedElement(char name, std::string* log, int* destroyed) : m_name(name), m_log(log), m_destroyed(destroyed) {}
    ~NamedElement() override {
        if (m_destroyed) ++*m_destroyed;
    }
    void Render(CZQMapRender* render, CZQRect* rect) override {
        *m_log += m_name;
        EXPECT_NE(render, nullptr);
        EXPECT_EQ(rect, nullptr);
    }

private:
    char m_name;
    std::string* m_log;
    int* m_destroyed;
};

// A map with elements named by letters; Order() draws a frame and returns
// the letters in drawing order.
struct Sequence : ::testing::Test {
    std::string log;
    int destroyed = 0;
    std::map<char, NamedElement*> elements;
    CZQMapObject map{16, 16};

    NamedElement* E(char c) {
        NamedElement*& e = elements[c];
        if (!e) e = new NamedElement(c, &log, &destroyed);
        return e;
    }
    void Fill(const std::string& names) {
        for (char c : names) map.AddMapDisplayElement(E(c));
    }
    std::string Order() {
        log.clear();
        map.Draw(0, 0, 0xFFFFFF);
        return log;
    }
    void TearDown() override {
        for (auto& kv : elements) delete kv.second;
    }
};

TEST(DisplayElement, VisibilityFlagIsCopiedAndNothingElse) {
    CZQDisplayElementBase shown;
    EXPECT_TRUE(shown.Visible());
    CZQDisplayElementBase hidden;
    hidden.Visible(false);
    EXPECT_FALSE(hidden.Visible());
    CZQDisplayElementBase copy(hidden);
    EXPECT_FALSE(copy.Visible());
    copy = shown;
    EXPECT_TRUE(copy.Visible());
    shown = hidden;
    EXPECT_FALSE(shown.Visible());
}

TEST(DisplayElement, BaseElementsLeaveTheBackgroundAlone) {
    CZQMapObject map(12, 8);
    CZQDisplayElementBase a, b;
    map.AddMapDisplayElement(&a);
    map.AddMapDisplayElement(&b);
    map.Draw(0, 0, 0x2040A0);
    const CGraphics* g = map.GetGraphics();
    ASSERT_EQ(g->Width(), 12);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(g->GetPixel(x, y), 0x2040A0ul) << x << "," << y;
}

TEST_F(Sequence, EveryOccurrenceRendersInOrderWhateverItsVisibility) {
    Fill("PQP");
    E('Q')->Visible(false);
    EXPECT_EQ(Order(), "PQP");
    EXPECT_EQ(Order(), "PQP");
    EXPECT_FALSE(E('Q')->Visible());
}

TEST_F(Sequence, RemoveTakesOutTheFirstOccurrenceOnly) {
    const struct {
        std::string before;
        char removed;
        std::string after;
    } cases[] = {
        {"PXQX", 'X', "PQX"},  // the later occurrence stays
        {"PQ", 'X', "PQ"},     // not in the sequence
        {"", 'X', ""},         // empty sequence
        {"X", 'X', ""},       {"PQR", 'R', "PQ"},
    };
    for (const auto& c : cases) {
        map = CZQMapObject(16, 16);
        Fill(c.before);
        map.RemoveMapDisplayElement(E(c.removed));
        EXPECT_EQ(Order(), c.after) << c.before << " without " << c.removed;
    }
}

TEST_F(Sequence, AbovePlacesByPositionFromTheStart) {
    const struct {
        std::string before;
        int position;
        std::string after;
    } cases[] = {
        {"PQRX", 1, "PXRQ"},
        {"PQRX", 0, "XQRP"},
        {"PQRX", -3, "XQRP"},
        {"XPQ", 2, "QPX"},
        {"PXQ", 3, "PQX"},
        {"PXQ", 100, "PQX"},
        {"PQX", 2, "PQX"},
        {"PQ", 1, "PQ"},
        {"XPX", 5, "PXX"},
        {"XPQR", 1000, "PQRX"},
        {"PQRX", INT32_MIN, "XQRP"},
        {"PQXR", INT32_MAX, "PQRX"},
        {"", 0, ""},
        {"X", 0, "X"},
        {"X", 1, "X"},
        {"PXQX", 0, "XPQX"},  // the first occurrence is the one that moves
    };
    for (const auto& c : cases) {
        map = CZQMapObject(16, 16);
        Fill(c.before);
        map.Above(E('X'), c.position);
        EXPECT_EQ(Order(), c.after) << "Above(X, " << c.position << ") on " << c.before;
    }
}

TEST_F(Sequence, NullElementIsIgnoredByAddRemoveAndAbove) {
    // A factory's answer for an unregistered name is null: adding it must
    // not plant a crash in the next frame.
    Fill("P");
    map.AddMapDisplayElement(nullptr);
    Fill("Q");
    EXPECT_EQ(Order(), "PQ");
    for (int position : {0, 1, 5}) {
        map.Above(nullptr, position);
        EXPECT_EQ(Order(), "PQ") << position;
    }
    map.RemoveMapDisplayElement(nullptr);
    EXPECT_EQ(Order(), "PQ");
}

TEST_F(Sequence, TheMapNeverDestroysAnElement) {
    {
        CZQMapObject local(8, 8);
        local.AddMapDisplayElement(E('P'));
        local.AddMapDisplayElement(E('Q'));
        local.AddMapDisplayElement(E('P'));
        local.RemoveMapDisplayElement(E('Q'));
        local.Above(E('P'), 9);
        CZQMapObject copy(local);
        copy = local;
        local.Draw(0, 0, 0);
    }
    Fill("PQ");
    map.RemoveMapDisplayElement(E('P'));
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(Order(), "Q");
}

}  // namespace
