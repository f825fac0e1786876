#include "CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "ZQTrunc.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

namespace {

// Accepts the text only if strtod consumes it to the end, so "12px" fails at the "p". errno is
// cleared first because strtod sets it on a range error but does not reset it on success.
bool ParseDouble(const std::string& s, double& v) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(v);
}

}  // namespace

CommandLine::CommandLine(const std::string& command, const std::vector<Option>& options,
                         const std::vector<std::string>& args)
    : m_command(command) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The length test also rejects a bare "--", which would leave an empty name.
        if (a.size() < 3 || a.compare(0, 2, "--") != 0) Fail("unexpected argument '" + a + "'");
        std::string name = a.substr(2), value;
        bool inline_value = false;
        // Only the first "=" splits, so "--style=a=b" gives the name "style" and the value "a=b".
        const size_t eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inline_value = true;
        }
        const Option* spec = nullptr;
        for (const Option& o : options)
            if (o.name == name) spec = &o;
        if (!spec) Fail("unknown option '--" + name + "'");
        if (spec->value.empty()) {
            if (inline_value) Fail("option '--" + name + "' takes no value");
            value = "1";
        } else if (!inline_value) {
            if (i + 1 >= args.size()) Fail("option '--" + name + "' needs a value (" + spec->value + ")");
            // The next argument is taken whatever it starts with, which lets "--rotate -30" work;
            // advancing i keeps it from being parsed as an option.
            value = args[++i];
        }
        // When an option is repeated, the last value wins.
        m_values[name] = value;
    }
}

std::string CommandLine::Help(const std::string& command, const std::string& summary,
                              const std::vector<Option>& options) {
    std::ostringstream s;
    s << "Usage: zqmap " << command << " [options]\n" << summary << "\n\nOptions:\n";
    for (const Option& o : options) {
        std::string left = "  --" + o.name + (o.value.empty() ? "" : " " + o.value);
        if (left.size() < 24)
            left.resize(24, ' ');
        else
            left += "  ";
        s << left << o.help << "\n";
    }
    s << "  --help                print this help\n";
    return s.str();
}

void CommandLine::Fail(const std::string& problem) const {
    throw ZqmapError(ZqmapError::Usage,
                     "zqmap " + m_command + ": " + problem + " (see zqmap " + m_command + " --help)");
}

std::string CommandLine::Text(const std::string& name, const std::string& fallback) const {
    auto it = m_values.find(name);
    return it == m_values.end() ? fallback : it->second;
}

double CommandLine::Number(const std::string& name, double fallback, double min, double max) const {
    auto it = m_values.find(name);
    if (it == m_values.end()) return fallback;
    double v;
    if (!ParseDouble(it->second, v)) Fail("--" + name + " needs a number, not '" + it->second + "'");
    if (v < min || v > max) {
        std::ostringstream s;
        s << "--" << name << " " << it->second << " is out of range (" << min << " to " << max << ")";
        Fail(s.str());
    }
    return v;
}

int CommandLine::Integer(const std::string& name, int fallback, int min, int max) const {
    auto it = m_values.find(name);
    if (it == m_values.end()) return fallback;
    double v;
    if (!ParseDouble(it->second, v) || v != std::floor(v))
        Fail("--" + name + " needs a whole number, not '" + it->second + "'");
    // The range is tested while the value is still a double, so a number too large for int is
    // refused before the conversion below.
    if (v < min || v > max)
        Fail("--" + name + " " + it->second + " is out of range (" + std::to_string(min) + " to " +
             std::to_string(max) + ")");
    return ZQ_Common::ZQTrunc(v);
}

bool CommandLine::Pair(const std::string& name, double& a, double& b) const {
    auto it = m_values.find(name);
    if (it == m_values.end()) return false;
    const size_t comma = it->second.find(',');
    // Splits at the first comma; a second one lands in B's text and makes it fail to parse.
    if (comma == std::string::npos || !ParseDouble(it->second.substr(0, comma), a) ||
        !ParseDouble(it->second.substr(comma + 1), b))
        Fail("--" + name + " needs two numbers A,B, not '" + it->second + "'");
    return true;
}

// Leaves width and height untouched when the option is absent, so a caller can put its defaults
// there first, as PictureSize does.
bool CommandLine::Size(const std::string& name, int& width, int& height, int min, int max) const {
    auto it = m_values.find(name);
    if (it == m_values.end()) return false;
    const std::string& s = it->second;
    const size_t x = s.find('x');
    double w = 0.0, h = 0.0;
    if (x == std::string::npos || !ParseDouble(s.substr(0, x), w) || !ParseDouble(s.substr(x + 1), h) ||
        w != std::floor(w) || h != std::floor(h))
        Fail("--" + name + " needs WIDTHxHEIGHT in pixels, not '" + s + "'");
    if (w < min || w > max || h < min || h > max)
        Fail("--" + name + " " + s + " is out of range (each side " + std::to_string(min) + " to " +
             std::to_string(max) + ")");
    width = ZQ_Common::ZQTrunc(w);
    height = ZQ_Common::ZQTrunc(h);
    return true;
}

}  // namespace zqmap
