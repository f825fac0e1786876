// zqmap-render-suite: runs the style renderers' render-test suite through the map engine.
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "PixelMatch.h"
#include "SuitePng.h"
#include "SuiteRenderer.h"
#include "SuiteReport.h"
#include "SuiteResult.h"
#include "SuiteTest.h"
#include "ZQTrunc.h"

namespace {

using nlohmann::json;
using zqsuite::SuiteResult;
using zqsuite::SuiteTest;
typedef std::chrono::steady_clock Clock;

const char* const kUsage =
    "usage: zqmap-render-suite SUITE_DIR OUT_DIR [FILTER] [--jobs N] [--timeout SECONDS]\n"
    "Renders every test of SUITE_DIR/render-tests whose group/name contains FILTER, compares it with its\n"
    "expected.png (pixelmatch's rule, threshold 0.13) and writes OUT_DIR/<group>/<test>/{expected,actual,diff}.png,\n"
    "OUT_DIR/results.json and OUT_DIR/index.html. Each test runs in a process of its own, killed after\n"
    "--timeout seconds (default 30); --jobs tests at once (default 4).\n";

/// Runs one test in this (child) process and leaves its verdict in DIR/result.json.
int RunOne(const std::string& suite, const SuiteTest& test, const std::string& dir) {
    SuiteResult r;
    r.test = test;
    zqsuite::PixelMatch::Image expected, actual, diff;
    std::string error;
    const zqsuite::SuiteRenderer renderer(suite);
    if (!zqsuite::SuitePng::Load(test.folder + "/expected.png", expected)) {
        r.status = "error";
        r.reason = "expected.png cannot be read";
    } else if (!renderer.Render(test, actual, r.warnings, error)) {
        r.status = "error";
        r.reason = error;
    } else if (expected.width != actual.width || expected.height != actual.height) {
        r.status = "failed";
        r.reason = "expected.png is " + std::to_string(expected.width) + "x" + std::to_string(expected.height) +
                   ", the picture " + std::to_string(actual.width) + "x" + std::to_string(actual.height);
    } else {
        const zqsuite::PixelMatch::Result m = zqsuite::PixelMatch(0.13).Compare(expected, actual, &diff);
        r.differing = m.Fraction();
        r.status = r.differing <= test.allowed ? "passed" : "failed";
        zqsuite::SuitePng::Save(diff, dir + "/diff.png");
    }
    if (actual.width > 0) zqsuite::SuitePng::Save(actual, dir + "/actual.png");
    std::filesystem::copy_file(test.folder + "/expected.png", dir + "/expected.png",
                               std::filesystem::copy_options::overwrite_existing);
    json j = {{"status", r.status}, {"differing", r.differing}, {"reason", r.reason}, {"warnings", r.warnings}};
    std::ofstream(dir + "/result.json") << j.dump() << "\n";
    return 0;
}

struct Running {
    pid_t pid;
    size_t index;
    Clock::time_point start;
    bool killed = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    int jobs = 4;
    double timeout = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if ((a == "--jobs" || a == "--timeout") && i + 1 < argc) {
            char* end = nullptr;
            const double v = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(v >= 1) || v > 3600) {
                std::cerr << "zqmap-render-suite: " << a << " " << argv[i] << ": a number from 1 to 3600\n";
                return 2;
            }
            if (a == "--jobs")
                jobs = ZQ_Common::ZQTrunc(v);
            else
                timeout = v;
            continue;
        }
        if (a.compare(0, 2, "--") == 0) {
            std::cerr << "zqmap-render-suite: unknown option " << a << "\n" << kUsage;
            return 2;
        }
        positional.push_back(a);
    }
    if (positional.size() < 2 || positional.size() > 3) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string suite = positional[0], out = positional[1], filter = positional.size() > 2 ? positional[2] : "";
    if (!std::filesystem::is_directory(suite + "/render-tests")) {
        std::cerr << "zqmap-render-suite: " << suite << ": no render-tests folder (not the render-test suite)\n";
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::cerr << "zqmap-render-suite: " << out << ": cannot create the folder (" << ec.message() << ")\n";
        return 1;
    }
    const std::vector<SuiteTest> tests = SuiteTest::List(suite, filter);
    std::vector<SuiteResult> results(tests.size());
    std::vector<Running> running;
    size_t next = 0;
    auto finish = [&](const Running& run, int status) {
        SuiteResult& r = results[run.index];
        r.seconds = std::chrono::duration<double>(Clock::now() - run.start).count();
        const std::string dir = out + "/" + r.test.Id();
        if (run.killed) {
            r.status = "timed out";
            r.reason = "killed after " + std::to_string(ZQ_Common::ZQTrunc(timeout)) + " s";
        } else if (WIFSIGNALED(status)) {
            r.status = "crashed";
            r.reason = std::string("signal ") + strsignal(WTERMSIG(status));
        } else {
            std::ifstream in(dir + "/result.json");
            json j;
            try {
                in >> j;
                r.status = j.at("status").get<std::string>();
                r.differing = j.at("differing").get<double>();
                r.reason = j.at("reason").get<std::string>();
                r.warnings = j.at("warnings").get<std::vector<std::string>>();
            } catch (const json::exception&) {
                r.status = "crashed";
                r.reason = "exit status " + std::to_string(WEXITSTATUS(status)) + " without a verdict";
            }
        }
        std::filesystem::remove(dir + "/result.json", ec);
    };
    while (next < tests.size() || !running.empty()) {
        while (next < tests.size() && running.size() < static_cast<size_t>(jobs)) {
            const size_t k = next++;
            results[k].test = tests[k];
            if (!tests[k].skip.empty()) {
                results[k].status = "skipped";
                results[k].reason = tests[k].skip;
                continue;
            }
            const std::string dir = out + "/" + tests[k].Id();
            std::filesystem::create_directories(dir, ec);
            std::filesystem::remove(dir + "/result.json", ec);
            std::cout.flush();
            const pid_t pid = fork();
            if (pid == 0) {
                int status = 1;
                try {
                    status = RunOne(suite, tests[k], dir);
                } catch (const std::exception& e) {
                    std::cerr << tests[k].Id() << ": " << e.what() << "\n";
                }
                std::_Exit(status);
            }
            if (pid < 0) {
                results[k].status = "error";
                results[k].reason = "cannot start a process";
                continue;
            }
            running.push_back(Running{pid, k, Clock::now()});
        }
        bool reaped = false;
        for (size_t i = 0; i < running.size();) {
            int status = 0;
            const pid_t done = waitpid(running[i].pid, &status, WNOHANG);
            if (done == running[i].pid) {
                finish(running[i], status);
                running.erase(running.begin() + static_cast<long>(i));
                reaped = true;
                continue;
            }
            if (!running[i].killed &&
                std::chrono::duration<double>(Clock::now() - running[i].start).count() > timeout) {
                kill(running[i].pid, SIGKILL);
                running[i].killed = true;
            }
            ++i;
        }
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const zqsuite::SuiteReport report(results);
    report.WriteJson(out + "/results.json");
    report.WriteHtml(out + "/index.html");
    for (const SuiteResult& r : results)
        if (!r.Passed() && !r.Skipped()) {
            std::cout << r.test.Id() << ": " << r.status;
            if (r.differing >= 0)
                std::cout << " (" << r.differing * 100 << " % differ, " << r.test.allowed * 100 << " % allowed)";
            if (!r.reason.empty()) std::cout << ": " << r.reason;
            std::cout << "\n";
        }
    report.PrintSummary(std::cout);
    std::cout << "results: " << out << "/results.json, " << out << "/index.html\n";
    return 0;
}
