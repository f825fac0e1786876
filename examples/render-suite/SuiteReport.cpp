#include "SuiteReport.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace zqsuite {

using nlohmann::json;

namespace {

struct Counts {
    size_t passed = 0, failed = 0, skipped = 0;
    void Add(const SuiteResult& r) {
        if (r.Passed())
            ++passed;
        else if (r.Skipped())
            ++skipped;
        else
            ++failed;
    }
    std::string Line() const {
        return std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " + std::to_string(skipped) +
               " skipped";
    }
};

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

/// A path inside the output folder as a URL: '#' and '%' escaped.
std::string Href(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '#')
            out += "%23";
        else if (c == '%')
            out += "%25";
        else if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

}  // namespace

void SuiteReport::WriteJson(const std::string& path) const {
    json tests = json::array();
    std::map<std::string, Counts> families;
    Counts total;
    for (const SuiteResult& r : m_results) {
        json t = {{"id", r.test.Id()},
                  {"group", r.test.group},
                  {"family", r.test.Family()},
                  {"status", r.status},
                  {"allowed", r.test.allowed}};
        if (r.differing >= 0) t["differing"] = r.differing;
        if (!r.reason.empty()) t["reason"] = r.reason;
        if (!r.test.notes.empty()) t["style-format"] = r.test.notes;
        if (!r.warnings.empty()) t["warnings"] = r.warnings;
        if (!r.Skipped()) t["seconds"] = r.seconds;
        tests.push_back(t);
        families[r.test.Family()].Add(r);
        total.Add(r);
    }
    json summary = json::object();
    for (const auto& kv : families)
        summary[kv.first] = {
            {"passed", kv.second.passed}, {"failed", kv.second.failed}, {"skipped", kv.second.skipped}};
    summary["total"] = {{"passed", total.passed}, {"failed", total.failed}, {"skipped", total.skipped}};
    std::ofstream(path) << json({{"summary", summary}, {"tests", tests}}).dump(1) << "\n";
}

void SuiteReport::WriteHtml(const std::string& path) const {
    std::ofstream out(path);
    out << "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>render-test suite</title>\n"
           "<style>body{font-family:sans-serif}td{vertical-align:top;padding:4px}img{border:1px solid #ccc;"
           "max-width:300px}.failed{color:#b00}.passed{color:#070}</style></head><body>\n"
           "<h1>Render-test suite</h1>\n<p>";
    std::map<std::string, Counts> families;
    Counts total;
    for (const SuiteResult& r : m_results) {
        families[r.test.Family()].Add(r);
        total.Add(r);
    }
    out << Escape(total.Line())
        << "</p>\n<table><tr><th>family</th><th>passed</th><th>failed</th><th>skipped</th></tr>\n";
    for (const auto& kv : families)
        out << "<tr><td>" << kv.first << "</td><td>" << kv.second.passed << "</td><td>" << kv.second.failed
            << "</td><td>" << kv.second.skipped << "</td></tr>\n";
    out << "</table>\n<table>\n<tr><th>test</th><th>expected</th><th>actual</th><th>diff</th></tr>\n";
    // Failures first, then passes; skipped tests are listed with their reason at the end.
    for (int pass = 0; pass < 3; ++pass)
        for (const SuiteResult& r : m_results) {
            const int kind = r.Skipped() ? 2 : r.Passed() ? 1 : 0;
            if (kind != pass) continue;
            out << "<tr><td class=\"" << (r.Passed() ? "passed" : "failed") << "\"><b>" << Escape(r.test.Id())
                << "</b><br>" << Escape(r.status);
            if (r.differing >= 0)
                out << "<br>" << r.differing * 100 << " % differ (" << r.test.allowed * 100 << " % allowed)";
            if (!r.reason.empty()) out << "<br>" << Escape(r.reason);
            for (const std::string& n : r.test.notes) out << "<br><i>" << Escape(n) << "</i>";
            out << "</td>";
            if (!r.Skipped()) {
                const std::string dir = Href(r.test.Id());
                for (const char* img : {"expected", "actual", "diff"})
                    out << "<td><img src=\"" << dir << "/" << img << ".png\" alt=\"" << img << "\"></td>";
            }
            out << "</tr>\n";
        }
    out << "</table></body></html>\n";
}

void SuiteReport::PrintSummary(std::ostream& out) const {
    std::map<std::string, Counts> families;
    Counts total;
    for (const SuiteResult& r : m_results) {
        families[r.test.Family()].Add(r);
        total.Add(r);
    }
    for (const auto& kv : families) out << "  " << kv.first << ": " << kv.second.Line() << "\n";
    out << total.Line() << "\n";
}

}  // namespace zqsuite
