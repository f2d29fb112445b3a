#pragma once
// The measuring tools `make bench` runs: a command's output, perf's task clock, callgrind's
// counts and callgrind_annotate's inclusive shares, and the statistics of their samples.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace bench {

// What a shell command prints on its standard output.
std::string output(const std::string& command);

// Whether perf can count a process's task clock here.
bool perfAvailable();
// CPU time of each process over the same `seconds`, in ms, from perf's task clock (exact, where
// /proc's utime is sampled at the scheduler tick); nothing for a process perf could not count.
std::vector<std::optional<double>> taskClockMs(const std::vector<pid_t>& pids, int seconds);

// The instruction count of a callgrind output file; -1 when it holds none.
long callgrindCount(const std::string& path);
// Where a callgrind profile's instructions go: the inclusive count of each function whose name
// holds one of `names`, summed over the names (each function counted once, at its largest line).
long inclusiveCount(const std::string& annotated, const std::vector<std::string>& names);

// Both are NaN for no values, which no budget accepts.
double mean(const std::vector<double>& v);
double percentile(std::vector<double> v, double p);

}  // namespace bench
