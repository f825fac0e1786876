// The options of one zqmap command, parsed and checked.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zqmap {

/// Parses `--name value`, `--name=value` and `--flag` against the options a
/// command accepts. Every mistake (an unknown option, a missing value, a
/// value that is no number or out of range) throws ZqmapError with status 2
/// and a message "zqmap <command>: …".
class CommandLine {
public:
    /// One accepted option, for parsing and for the help text.
    struct Option {
        std::string name;   // without the dashes
        std::string value;  // placeholder for the help text; empty for a flag
        std::string help;
    };

    CommandLine(const std::string& command, const std::vector<Option>& options, const std::vector<std::string>& args);

    /// "Usage: zqmap <command> [options]" and one line per option.
    static std::string Help(const std::string& command, const std::string& summary, const std::vector<Option>& options);

    bool Has(const std::string& name) const { return m_values.count(name) != 0; }
    std::string Text(const std::string& name, const std::string& fallback) const;
    /// A finite number in [min, max].
    double Number(const std::string& name, double fallback, double min, double max) const;
    int Integer(const std::string& name, int fallback, int min, int max) const;
    /// "A,B" as two finite numbers.
    bool Pair(const std::string& name, double& a, double& b) const;
    /// "WxH" with both in [min, max].
    bool Size(const std::string& name, int& width, int& height, int min, int max) const;
    /// A usage error about this command.
    [[noreturn]] void Fail(const std::string& problem) const;

private:
    std::string m_command;
    std::map<std::string, std::string> m_values;
};

}  // namespace zqmap
