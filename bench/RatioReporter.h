#pragma once
// The console reporter of the benchmarks, keeping each benchmark's time per iteration (wall
// and CPU) so that main can print the ratio against its target. With repetitions the median
// stands for the benchmark: the machine may be shared, and one slow repetition should not
// decide. A benchmark with arguments is named "Function/arg", as the console shows it.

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
            // By function, and by function and argument ("BM_Parse/1000") where it takes one.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (median || (run.run_type == Run::RT_Iteration && !times_.contains(name))) {
                // In seconds, whatever unit the benchmark prints in.
                const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
                times_[name] = run.GetAdjustedRealTime() / unit;
                cpuTimes_[name] = run.GetAdjustedCPUTime() / unit;
                for (const auto& [key, counter] : run.counters) counters_[name][key] = counter.value;
            }
        }
    }

    // Time of the benchmark function `name`; 0 when it did not run.
    double time(std::string_view name) const {
        auto it = times_.find(std::string(name));
        return it == times_.end() ? 0 : it->second;
    }

    // CPU time of the benchmark function `name` on its own thread; 0 when it did not run.
    double cpuTime(std::string_view name) const {
        auto it = cpuTimes_.find(std::string(name));
        return it == cpuTimes_.end() ? 0 : it->second;
    }

    // The counter `key` the benchmark `name` set, as reported; 0 when it did not.
    double counter(std::string_view name, const std::string& key) const {
        auto it = counters_.find(std::string(name));
        if (it == counters_.end()) return 0;
        auto value = it->second.find(key);
        return value == it->second.end() ? 0 : value->second;
    }

    // Prints "<label>: <ours / base> (target <= <target>)" when both ran; without a target
    // the ratio alone.
    void printRatio(const char* label, std::string_view ours, std::string_view base, double target = 0) const {
        const double a = time(ours), b = time(base);
        if (a <= 0 || b <= 0) return;
        if (target > 0) std::printf("%s: %.2f (target <= %.2f)\n", label, a / b, target);
        else std::printf("%s: %.2f\n", label, a / b);
    }
    // The same for CPU time.
    void printCpuRatio(const char* label, std::string_view ours, std::string_view base, double target) const {
        const double a = cpuTime(ours), b = cpuTime(base);
        if (a > 0 && b > 0) std::printf("%s: %.2f (target <= %.2f)\n", label, a / b, target);
    }

  private:
    std::map<std::string, double> times_;
    std::map<std::string, double> cpuTimes_;
    std::map<std::string, std::map<std::string, double>> counters_;
};
