// perf, callgrind and the shell run and read.
#include "tool_runners.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>

namespace bench {

// A command that cannot be started yields the same empty string as one that prints nothing; the
// exit status is not passed on.
std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
    pclose(p);
  }
  return out;
}

// Being installed is not enough, since the kernel can refuse the counter to this user, so a trial
// count of a trivial command has to succeed as well.
bool perfAvailable() {
  return std::system(
             "command -v perf >/dev/null && perf stat -e task-clock true >/dev/null 2>&1") == 0;
}

std::vector<std::optional<double>> taskClockMs(const std::vector<pid_t>& pids, int seconds) {
  // All the perf processes are started before any pipe is read, so their spans overlap and the
  // whole call takes about one span, not one per process.
  std::vector<FILE*> pipes;
  for (pid_t pid : pids) {
    // perf stat writes its counts to standard error, while popen captures standard output, hence
    // the redirection.
    const std::string command = "perf stat -x, -e task-clock -p " + std::to_string(pid) +
                                " -- sleep " + std::to_string(seconds) + " 2>&1";
    pipes.push_back(popen(command.c_str(), "r"));
  }
  std::vector<std::optional<double>> ms;
  for (FILE* p : pipes) {
    std::optional<double> value;
    std::array<char, 512> line{};
    while (p != nullptr && fgets(line.data(), line.size(), p) != nullptr) {
      const std::string text = line.data();
      if (text.find("task-clock") == std::string::npos) continue;
      // A process that never ran in the span is "<not counted>": 0 ms.
      char* end = nullptr;
      // The count is the first comma-separated field: "12.50,msec,task-clock" parses to 12.5 and
      // stops at the comma. Text that is no number leaves end at the start of the line.
      const double v = std::strtod(line.data(), &end);
      if (end != line.data() && *end == ',' && v >= 0) value = v;
      if (text.rfind("<not counted>", 0) == 0) value = 0;
    }
    // A failed perf run discards even a value already parsed. The empty entry is still pushed, so
    // results stay in the order of pids.
    if (p != nullptr && pclose(p) != 0) value.reset();
    ms.push_back(value);
  }
  return ms;
}

long callgrindCount(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  long total = -1;
  while (std::getline(in, line)) {
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) {
      // strtol stops at the first space, so of several event columns the first counts; a later
      // matching line replaces an earlier one.
      total = std::strtol(line.substr(line.find(':') + 1).c_str(), nullptr, 10);
    }
  }
  return total;
}

long inclusiveCount(const std::string& annotated, const std::vector<std::string>& names) {
  long total = 0;
  for (const std::string& name : names) {
    long most = 0;
    std::istringstream lines(annotated);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.find(name) == std::string::npos) continue;
      std::string digits;
      // Only digits before the first parenthesis are kept, which drops the thousands separators
      // and the percentage: "1,234,567 (12.3%)" gives 1234567.
      for (char c : line.substr(0, line.find('('))) {
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) digits += c;
      }
      if (!digits.empty()) most = std::max(most, std::stol(digits));
    }
    total += most;
  }
  return total;
}

double mean(const std::vector<double>& v) {
  if (v.empty()) return std::nan("");
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// Nearest rank, without interpolation: for ten samples and p = 0.95, ceil(9.5) is 10, so index 9
// is returned. The vector is a copy, so sorting leaves the caller's order alone.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return std::nan("");
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1,
                    static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1)];
}

}  // namespace bench
