// What one test of the render-test suite came to.
#pragma once

#include <string>
#include <vector>

#include "SuiteTest.h"

namespace zqsuite {

struct SuiteResult {
    SuiteTest test;
    /// "passed", "failed", "skipped", or a failure of the run itself:
    /// "error" (the style did not load), "crashed", "timed out".
    std::string status;
    /// The fraction of pixels differing (−1 when not compared).
    double differing = -1;
    std::string reason;
    std::vector<std::string> warnings;
    double seconds = 0;

    bool Passed() const { return status == "passed"; }
    bool Skipped() const { return status == "skipped"; }
};

}  // namespace zqsuite
