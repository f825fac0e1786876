// The results of a run of the render-test suite: results.json, index.html, the counts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "SuiteResult.h"

namespace zqsuite {

class SuiteReport {
public:
    explicit SuiteReport(const std::vector<SuiteResult>& results) : m_results(results) {}

    /// OUT/results.json: per test its status, the fraction differing, the
    /// allowed fraction, the reason when skipped or failed, the notes where
    /// the test and the style specification disagree, the engine's warnings.
    void WriteJson(const std::string& path) const;
    /// OUT/index.html: a row per test run, expected / actual / diff side by side.
    void WriteHtml(const std::string& path) const;
    /// Per family, and in total, "N passed, M failed, K skipped".
    void PrintSummary(std::ostream& out) const;

private:
    const std::vector<SuiteResult>& m_results;
};

}  // namespace zqsuite
