// Draws one test of the render-test suite through the map engine.
#pragma once

#include <string>
#include <vector>

#include "PixelMatch.h"
#include "SuiteTest.h"

namespace zqsuite {

/// Draws a test as a host of the engine would: the style loaded, its
/// sources opened (`local://` names in the suite's folders), a map of the
/// test's size looking at the style's centre with its bearing and at its
/// zoom (a style's zoom z is zoom z + 1 of 256-pixel tiles), the view's
/// tiles waited for, one full frame, no attribution.
class SuiteRenderer {
public:
    explicit SuiteRenderer(const std::string& suite) : m_suite(suite) {}

    /// Draws `test` into `picture`; false with the reason in `error` when
    /// the style cannot be loaded. The engine's warnings go to `warnings`.
    bool Render(const SuiteTest& test, PixelMatch::Image& picture, std::vector<std::string>& warnings,
                std::string& error) const;

private:
    std::string m_suite;
};

}  // namespace zqsuite
