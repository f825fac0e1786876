// Creating display elements by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZQMap.h"

using namespace ZQ_Common;

namespace {

// Each creator logs its letter and returns a fresh element from a pool the
// test owns, so a test sees which creator ran and what it returned.
std::string g_calls;
// Owns each element until TearDown deletes it, so a test must not delete what CreateElement
// returns, or it would be freed twice.
std::vector<CZQDisplayElementBase*> g_made;

CZQDisplayElementBase* Make(char c) {
    g_calls += c;
    g_made.push_back(new CZQDisplayElementBase());
    return g_made.back();
}
CZQDisplayElementBase* MakeF() { return Make('f'); }
CZQDisplayElementBase* MakeG() { return Make('g'); }
CZQDisplayElementBase* MakeH() { return Make('h'); }
// Logs its call but adds nothing to the pool, which lets Which tell a creator that returned null
// from a name with no creator.
CZQDisplayElementBase* MakeNone() {
    g_calls += 'n';
    return nullptr;
}

struct Factory : ::testing::Test {
    void SetUp() override { g_calls.clear(); }
    void TearDown() override {
        for (CZQDisplayElementBase* e : g_made) delete e;
        g_made.clear();
    }
    // The creator letter CreateElement(name) ran, '-' for none; checks that
    // the result is exactly what that creator returned.
    static char Which(CZQMapElementFactory& f, const std::string& name) {
        // Wipes whatever the caller had logged, so a test that reads g_calls itself clears it
        // after its last Which.
        g_calls.clear();
        const size_t before = g_made.size();
        CZQDisplayElementBase* e = f.CreateElement(name);
        if (g_calls.empty()) {
            EXPECT_EQ(e, nullptr) << name;
            return '-';
        }
        EXPECT_EQ(g_calls.size(), 1u) << name;
        // A pool that grew means the creator made an element, which must be the last one; an
        // unchanged pool means it returned null.
        EXPECT_EQ(e, g_made.size() > before ? g_made.back() : nullptr) << name;
        return g_calls[0];
    }
};

TEST_F(Factory, LookupsAreExactByteMatches) {
    CZQMapElementFactory f;
    EXPECT_EQ(Which(f, "road"), '-');
    EXPECT_EQ(Which(f, ""), '-');
    f.Register("road", MakeF);
    f.Register("", MakeG);
    f.Register("\xE0\xB8\x96", MakeH);  // a non-ASCII name
    const struct {
        const char* name;
        char creator;
    } cases[] = {
        {"road", 'f'},  {"", 'g'},      {"\xE0\xB8\x96", 'h'}, {"Road", '-'},  {"ROAD", '-'},
        {"road ", '-'}, {" road", '-'}, {"roa", '-'},          {"roads", '-'}, {"\xE0\xB8", '-'},
    };
    for (const auto& c : cases) EXPECT_EQ(Which(f, c.name), c.creator) << "\"" << c.name << "\"";
    // The explicit length 6 keeps the zero and the x. Built from the bare literal, the string
    // would end at "road" and find MakeF.
    EXPECT_EQ(Which(f, std::string("road\0x", 6)), '-');  // an embedded zero counts
}

TEST_F(Factory, FirstRegistrationWinsAndEachCreationCallsTheCreatorAgain) {
    CZQMapElementFactory f;
    f.Register("poi", MakeF);
    f.Register("poi", MakeG);
    EXPECT_EQ(Which(f, "poi"), 'f');
    // Which left one 'f' in the log; without this the two calls below would give "fff".
    g_calls.clear();
    CZQDisplayElementBase* a = f.CreateElement("poi");
    CZQDisplayElementBase* b = f.CreateElement("poi");
    // Both elements are still alive in the pool, so equal addresses could only mean the same
    // object.
    EXPECT_NE(a, b);
    EXPECT_EQ(g_calls, "ff");
    f.Register("empty", MakeNone);
    g_calls.clear();
    EXPECT_EQ(f.CreateElement("empty"), nullptr);
    EXPECT_EQ(g_calls, "n");
}

TEST_F(Factory, CopiesAndAssignmentsKeepTheirOwnRegistrations) {
    CZQMapElementFactory source;
    source.Register("road", MakeF);
    CZQMapElementFactory copy(source);
    // Each side registers a name after the copy, so a shared table would show up in either
    // direction.
    copy.Register("area", MakeG);
    source.Register("label", MakeH);
    EXPECT_EQ(Which(copy, "road"), 'f');
    EXPECT_EQ(Which(copy, "area"), 'g');
    EXPECT_EQ(Which(copy, "label"), '-');
    EXPECT_EQ(Which(source, "area"), '-');
    EXPECT_EQ(Which(source, "label"), 'h');

    CZQMapElementFactory assigned;
    assigned.Register("old", MakeG);
    // Clashes with the source's "road" on purpose: merging under the first-wins rule would keep
    // 'g' here.
    assigned.Register("road", MakeG);
    assigned = source;
    EXPECT_EQ(Which(assigned, "old"), '-');
    EXPECT_EQ(Which(assigned, "road"), 'f');  // the source's creator, not the old one
    EXPECT_EQ(Which(assigned, "label"), 'h');

    CZQMapElementFactory& same = assigned;
    // Self-assignment through the alias; clearing the target before reading the source would lose
    // both names.
    assigned = same;
    EXPECT_EQ(Which(assigned, "road"), 'f');
    EXPECT_EQ(Which(assigned, "label"), 'h');
}

}  // namespace
