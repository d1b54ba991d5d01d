// The graphics benchmarks' reporter: the console report, and each run's fastest time per iteration
// kept by name, from which a benchmark prints its ratios ours / the other.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      const auto it = times.find(name);
      if (it == times.end() || run.GetAdjustedCPUTime() < it->second) times[name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // ours / other, 0 when either did not run.
  double Ratio(const std::string& ours, const std::string& other) const {
    const auto a = times.find(ours), b = times.find(other);
    return a == times.end() || b == times.end() ? 0.0 : a->second / b->second;
  }
  std::map<std::string, double> times;
};
