// Every allocation of a style load failing in turn: std::bad_alloc reaches
// the caller (never a StyleError or a half-read document), nothing leaks,
// and the next load gives what a load that never failed gives.
#include <gtest/gtest.h>

#include "AllocationFaults.h"
#include "ZQ_Common/Style/StyleDocument.h"

using zqfaults::AllocationFaults;
using zqstyle::StyleDocument;

namespace {

// Layers of every kind, a ref layer, zoom functions, expressions, filters,
// and problems that are warnings.
const char* const kStyle = R"({
  "version": 8, "name": "faults", "sprite": "icons",
  "sources": {"s": {"type": "vector", "url": "x://tiles"}},
  "layers": [
    {"id": "bg", "type": "background", "paint": {"background-color": "#102030"}},
    {"id": "hill", "type": "hillshade", "source": "s", "source-layer": "hillshade"},
    {"id": "water", "type": "fill", "source": "s", "source-layer": "water",
     "paint": {"fill-color": ["match", ["get", "class"], "lake", "#4060c0", "#80a0e0"], "fill-opacity": 0.5}},
    {"id": "roads", "type": "line", "source": "s", "source-layer": "road", "minzoom": 10, "maxzoom": 18,
     "filter": ["all", ["==", "class", "street"], ["!=", "oneway", 1]], "layout": {"line-cap": "round"},
     "paint": {"line-width": {"base": 1.4, "stops": [[10, 1], [14, 4]]},
               "line-color": ["interpolate", ["linear"], ["zoom"], 10, "#fff", 16, "#fc8"]}},
    {"id": "roads-casing", "ref": "roads", "paint": {"line-width": 6}},
    {"id": "labels", "type": "symbol", "source": "s", "source-layer": "place",
     "layout": {"text-field": "{name}", "text-font": ["Noto Sans Bold"], "text-size": ["frobnicate"]}},
    {"id": "lost", "type": "fill", "source": "s"}
  ]})";

std::string Describe(const StyleDocument& d) {
    std::string s = d.Name() + "|" + d.Sprite() + "|" + std::to_string(d.Sources().size()) + "|";
    for (const auto& l : d.Layers()) s += l.id + "," + std::to_string(static_cast<int>(l.type)) + ";";
    for (const auto& w : d.Warnings()) s += "\n" + w;
    return s;
}

}  // namespace

namespace {

void WalkStyleLoad(bool persistent) {
    const std::string expected = Describe(StyleDocument::Parse(kStyle, "faults.json", "."));
    const AllocationFaults::Walk w = AllocationFaults::WalkAll([&](unsigned long n) {
        const long live = AllocationFaults::Live();
        {
            std::string got;
            bool otherError = false, swallowed = false;
            const bool threw = AllocationFaults::Arm(
                n,
                [&] {
                    try {
                        got = Describe(StyleDocument::Parse(kStyle, "faults.json", "."));
                    } catch (const std::bad_alloc&) {
                        throw;
                    } catch (const std::exception&) {
                        otherError = true;
                    }
                },
                persistent, &swallowed);
            EXPECT_FALSE(otherError) << "allocation " << n << ": the failure became another error";
            EXPECT_FALSE(swallowed) << "allocation " << n << ": the failure was swallowed";
            if (!threw) {
                EXPECT_EQ(got, expected) << "allocation " << n;
            }
            EXPECT_EQ(Describe(StyleDocument::Parse(kStyle, "faults.json", ".")), expected) << "allocation " << n;
        }
        EXPECT_EQ(AllocationFaults::Live(), live) << "allocation " << n << ": blocks leaked";
        return !::testing::Test::HasFailure();
    });
    EXPECT_TRUE(w.completed);
    EXPECT_GT(w.failures, 100u);
}

}  // namespace

// Transient failures only. With memory gone for good (every allocation
// from the n-th on failing) the load cannot survive: nlohmann::json's parse
// destroys its half-built document while the failure unwinds, and that
// destructor allocates (a stack of the children) inside noexcept, which
// terminates the program. JsonRelease guards the finished document only.
TEST(AllocationFaultsStyle, StyleLoad) { WalkStyleLoad(false); }
