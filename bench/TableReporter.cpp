#include "TableReporter.h"

#include <unistd.h>

namespace zqbench {

TableReporter::TableReporter(FigureTable& table) : ConsoleReporter(isatty(2) ? OO_Color : OO_None), m_table(table) {}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& r : runs) {
        if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
        // Dividing by the unit's multiplier gives seconds: 2.5 us / 1e6 * 1e9 = 2500 ns.
        const double ns = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
        std::map<std::string, double> counters;
        for (const auto& c : r.counters) counters[c.first] = c.second.value;
        m_table.AddRun(r.run_name.function_name, ns, counters);
    }
    ConsoleReporter::ReportRuns(runs);
}

}  // namespace zqbench
