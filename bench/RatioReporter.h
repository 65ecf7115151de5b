#pragma once
// The console reporter of the benchmarks, keeping each benchmark's time per iteration so that
// main can print the ratio against its target. With repetitions the median stands for the
// benchmark: the machine may be shared, and one slow repetition should not decide.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string& name = run.run_name.function_name;
            if (median || (run.run_type == Run::RT_Iteration && !times_.contains(name)))
                times_[name] = run.GetAdjustedRealTime();
        }
    }

    // Time of the benchmark function `name`; 0 when it did not run.
    double time(std::string_view name) const {
        auto it = times_.find(std::string(name));
        return it == times_.end() ? 0 : it->second;
    }

    // Prints "<label>: <ours / base> (target <= <target>)" when both ran.
    void printRatio(const char* label, std::string_view ours, std::string_view base, double target) const {
        const double a = time(ours), b = time(base);
        if (a > 0 && b > 0) std::printf("%s: %.2f (target <= %.2f)\n", label, a / b, target);
    }

  private:
    std::map<std::string, double> times_;
};
