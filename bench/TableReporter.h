// Prints the benchmark results as they come and keeps them for the table.
#pragma once

#include <benchmark/benchmark.h>

#include "FigureTable.h"

namespace zqbench {

/// Google Benchmark's console output, with every repetition also handed to
/// a FigureTable (time per iteration in nanoseconds, and the counters).
/// Aggregates (mean, median, deviation) are shown but not kept: the table
/// forms its own medians.
class TableReporter : public benchmark::ConsoleReporter {
public:
    /// Colours the console output only when stderr is a terminal.
    explicit TableReporter(FigureTable& table);
    void ReportRuns(const std::vector<Run>& runs) override;

private:
    FigureTable& m_table;
};

}  // namespace zqbench
