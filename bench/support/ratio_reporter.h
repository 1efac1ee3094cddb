#pragma once
// Keeps each run's wall and CPU time so a benchmark can print its ratios against the reference measured
// in the same run (absolute figures on a shared machine say little; ratios travel).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zidurez::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    std::map<std::string, double> cpu;
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Prints "<label> a / b = r" when both runs exist and the reference took time, followed by
// "(goal: at most <goal>)" when a goal is given.
inline void printRatio(const std::map<std::string, double> &t, const char *label, const char *a, const char *b,
                       double goal = 0) {
    if (!t.count(a) || !t.count(b) || t.at(b) <= 0) return;
    if (goal > 0) std::printf("%s %s / %s = %.2f (goal: at most %g)\n", label, a, b, t.at(a) / t.at(b), goal);
    else std::printf("%s %s / %s = %.2f\n", label, a, b, t.at(a) / t.at(b));
}

} // namespace zidurez::bench
