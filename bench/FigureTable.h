// The one table the benchmark program prints: seven figures and their goals.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zqbench {

/// Collects the benchmark results (the median over repetitions of each
/// benchmark's time per iteration, and its counters) and the figures that
/// are counted rather than timed, then prints them as one Markdown table:
/// each figure with what it is compared against, the ratio, the goal and
/// whether the goal is met. Ratios are formed between results of the same
/// run, so a busy machine slows both sides alike.
class FigureTable {
public:
    /// One repetition of a benchmark: nanoseconds per iteration and counters.
    void AddRun(const std::string& name, double ns, const std::map<std::string, double>& counters);
    /// A figure that is counted, not timed (allocations, memory, instructions).
    void SetValue(const std::string& key, double value);

    bool Has(const std::string& name) const;
    /// Median nanoseconds per iteration over the repetitions (0 when absent).
    double Ns(const std::string& name) const;
    /// Median of a counter over the repetitions (0 when absent).
    double Counter(const std::string& name, const std::string& counter) const;
    bool HasValue(const std::string& key) const { return m_values.count(key) != 0; }
    double Value(const std::string& key) const;

    /// The table, with the sizes and modes the program measured.
    void Print(std::ostream& out) const;

private:
    struct Runs {
        std::vector<double> ns;
        std::map<std::string, std::vector<double>> counters;
    };
    void Row(std::ostream& out, const std::string& figure, const std::string& what, const std::string& measured,
             const std::string& against, double ratio, const std::string& goal, int verdict) const;

    std::map<std::string, Runs> m_runs;
    std::map<std::string, double> m_values;
};

}  // namespace zqbench
