#pragma once
// Keeps each run's wall and CPU time so a benchmark can print its ratios against the reference measured
// in the same run (absolute figures on a shared machine say little; ratios travel).
//
// Every figure with a goal prints one line ending in "(goal: at most <goal>)"; scripts/bench gathers
// those lines into its table. A figure whose runs are missing still prints its line, with "missing"
// in place of the number, so a renamed or skipped benchmark cannot make its row vanish.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zidurez::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    std::map<std::string, double> cpu;
    // A run's user counters, as "<short name>:<counter>".
    std::map<std::string, double> counters;
    // The counter, or -1 (printed as missing) when that run or counter is not there.
    double counter(const std::string &run, const std::string &name) const {
        const auto it = counters.find(run + ":" + name);
        return it == counters.end() ? -1 : double(it->second);
    }
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (run.error_occurred) continue;
            // Kept under the full name and under the name without its run options ("/iterations:20",
            // "/real_time"), so a report names a benchmark the way its registration reads.
            for (const std::string &name : {run.benchmark_name(), shortName(run)}) {
                times[name] = run.GetAdjustedRealTime();
                cpu[name] = run.GetAdjustedCPUTime();
            }
            for (const auto &[name, value] : run.counters) counters[shortName(run) + ":" + name] = value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    static std::string shortName(const Run &run) {
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        if (run.run_type == Run::RT_Aggregate) name += "_" + run.aggregate_name;
        return name;
    }
};

// Prints "<label> a / b = r (goal: at most <goal>)"; with no goal (0) the line is informative only and
// says so. A missing run or a reference that took no time prints "missing" in place of r.
inline void printRatio(const std::map<std::string, double> &t, const char *label, const char *a, const char *b,
                       double goal = 0) {
    const bool known = t.count(a) && t.count(b) && t.at(b) > 0;
    char value[32] = "missing";
    if (known) std::snprintf(value, sizeof value, "%.2f", t.at(a) / t.at(b));
    if (goal > 0) std::printf("%s %s / %s = %s (goal: at most %g)\n", label, a, b, value, goal);
    else std::printf("%s %s / %s = %s (no goal: for reading only)\n", label, a, b, value);
    std::fflush(stdout);
}

// Prints "<label> = <value> <unit> (goal: at most <goal>)" for a figure measured on its own (a
// percentile, a count, a share); a negative value is taken as not measured and prints "missing".
inline void printFigure(const char *label, double value, const char *unit, double goal) {
    char shown[32] = "missing";
    if (value >= 0) std::snprintf(shown, sizeof shown, "%.2f", value);
    const char *space = *unit ? " " : "";
    std::printf("%s = %s%s%s (goal: at most %g%s%s)\n", label, shown, space, unit, goal, space, unit);
    std::fflush(stdout);
}

// The entry point of the benchmarks that need no application: runs them all with their timings kept,
// then `report` prints the figures that compare them.
template <typename Report> int runReporting(int argc, char **argv, Report report) {
    ::benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    ::benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    ::benchmark::Shutdown();
    return 0;
}

// Times `measured` against `reference` in the same iterations, each on its own and in turn first,
// so that a change of the machine's load or clock falls on both alike, as it would not on two
// benchmarks run one after the other; `untimed` runs after each of them (a teardown). Sets the
// counters "<measuredName>_us", "<referenceName>_us" (mean microseconds) and "ratio", and gives the
// ratio of the two times (-1 when the reference took none).
template <typename Measured, typename Reference, typename Untimed = void (*)()>
double timeAgainst(benchmark::State &state, const char *measuredName, Measured measured, const char *referenceName,
                   Reference reference, Untimed untimed = [] {}) {
    using Clock = std::chrono::steady_clock;
    Clock::duration measuredTime{}, referenceTime{};
    bool measuredFirst = true;
    const auto timed = [&untimed](auto &run, Clock::duration &total) {
        const auto start = Clock::now();
        run();
        total += Clock::now() - start;
        untimed();
    };
    for (auto _ : state) {
        if (measuredFirst) {
            timed(measured, measuredTime);
            timed(reference, referenceTime);
        } else {
            timed(reference, referenceTime);
            timed(measured, measuredTime);
        }
        measuredFirst = !measuredFirst;
    }
    const auto microseconds = [&state](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / double(state.iterations());
    };
    state.counters[std::string(measuredName) + "_us"] = microseconds(measuredTime);
    state.counters[std::string(referenceName) + "_us"] = microseconds(referenceTime);
    const double ratio = referenceTime.count() > 0 ? double(measuredTime.count()) / double(referenceTime.count()) : -1;
    state.counters["ratio"] = ratio;
    return ratio;
}

} // namespace zidurez::bench
