// `make bench`: what the clock costs while it runs all day, printed as one table: a figure with a
// reference is measured side by side with it in this run, the rest against bounds of their own.
// A figure that could not be measured meets no budget, and the run exits 1.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "x_session.h"

namespace {

using namespace harness;
using namespace std::chrono_literals;

const std::string kCaption = "Tarvello - created by Kestrun - v1.1";
constexpr int kCpuSeconds = 10;
// Rounds of the CPU figures, the clock and its references side by side in each.
constexpr std::size_t kCpuRounds = 5;
constexpr int kLatencySeconds = 30;

// A figure of the table. One that could not be measured has a reason, and meets no budget.
struct Row {
  std::string figure, clock, reference, ratio, budget;
  bool met;
  std::string failure;
};
std::vector<Row> rows;

std::string fixed(double v, int digits) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(digits);
  s << v;
  return s.str();
}

void fail(const std::string& figure, const std::string& why, const std::string& budget = "") {
  rows.push_back({figure, "", "", "", budget.empty() ? "measured" : budget, false, why});
  std::cerr << "  " << figure << ": NOT MEASURED: " << why << "\n";
}

bool measured(double v) { return std::isfinite(v) && v > 0; }

// A figure beside its reference, measured in the same run: the budget is on the ratio.
void add(const std::string& figure, double clock, double reference, const std::string& unit,
         double budgetRatio, int digits = 2) {
  const std::string budget = "≤ " + fixed(budgetRatio, 2) + " ×";
  if (!measured(clock) || !measured(reference)) {
    fail(figure,
         std::string(measured(clock) ? "the reference" : "the clock") + " gave no figure (" +
             fixed(clock, digits) + ", " + fixed(reference, digits) + ")",
         budget);
    return;
  }
  const double ratio = clock / reference;
  rows.push_back({figure, fixed(clock, digits) + " " + unit, fixed(reference, digits) + " " + unit,
                  fixed(ratio, 2), budget, ratio <= budgetRatio, ""});
  std::cerr << "  " << figure << ": " << rows.back().clock << " vs " << rows.back().reference
            << "\n";
}

// A figure with no reference: its budget, if any, is a bound of its own (absolute).
void addAbsolute(const std::string& figure, const std::string& value, const std::string& budget,
                 bool met) {
  rows.push_back({figure, value, "", "", budget.empty() ? "" : budget + " (absolute)", met, ""});
  std::cerr << "  " << figure << ": " << value << "\n";
}

// A reference figure beside the table's own, without a budget.
void addReference(Row row) {
  row.met = true;
  rows.push_back(std::move(row));
}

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

// CPU time of each process over the same `seconds`, in ms, from perf's task clock (exact, where
// /proc's utime is sampled at the scheduler tick); nothing for a process perf could not count.
std::vector<std::optional<double>> taskClockMs(const std::vector<pid_t>& pids, int seconds) {
  std::vector<FILE*> pipes;
  for (pid_t pid : pids) {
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
      const double v = std::strtod(line.data(), &end);
      if (end != line.data() && *end == ',' && v >= 0) value = v;
      if (text.rfind("<not counted>", 0) == 0) value = 0;
    }
    if (p != nullptr && pclose(p) != 0) value.reset();
    ms.push_back(value);
  }
  return ms;
}

// Both are NaN for no values, which no budget accepts.
double mean(const std::vector<double>& v) {
  if (v.empty()) return std::nan("");
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return std::nan("");
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(p * v.size())) - 1)];
}

// One program on an X server of its own, measured over the same seconds: its CPU, the server's
// CPU and its wakeups (the sum over its threads of the times it slept and was woken).
struct Running {
  double cpu = 0, xServer = 0, wakeups = 0;
  std::string threads;  // wakeups by thread
  std::string failure;  // why it was not measured
};

enum class Pointer { Away, OnTheWindow };

Running measureRunning(const ClockProcess::Options& options, const std::string& title,
                       Pointer pointer) {
  const std::string name = std::filesystem::path(options.program).filename();
  Running r;
  XServer x;
  ClockProcess program(x, options);
  if (!title.empty() && !waitForWindow(x.connection(), title)) {
    r.failure = name + " showed no window \"" + title + "\"";
    return r;
  }
  usleepFor(1500ms);
  // The pointer crosses the window and comes to rest, as a user's does.
  movePointer(x.connection(), 600, 400);
  usleepFor(300ms);
  if (pointer == Pointer::Away) movePointer(x.connection(), 5, 5);
  usleepFor(1s);
  const auto before = voluntarySwitches(program.pid());
  const auto ms = taskClockMs({program.pid(), x.pid()}, kCpuSeconds);
  const auto after = voluntarySwitches(program.pid());
  if (!program.running()) {
    r.failure = name + " ended during the measurement: " + program.errors().substr(0, 80);
  } else if (before.empty() || after.empty()) {
    r.failure =
        "no /proc/" + std::to_string(program.pid()) + "/task to count " + name + "'s wakeups";
  } else if (!ms[0] || !ms[1]) {
    r.failure = std::string("perf counted nothing for ") + (ms[0] ? "the X server" : name);
  }
  if (!r.failure.empty()) return r;
  r.cpu = *ms[0] / kCpuSeconds;
  r.xServer = *ms[1] / kCpuSeconds;
  for (const auto& [thread, count] : after) {
    long was = 0;
    for (const auto& [t, c] : before) {
      if (t == thread) was = c;
    }
    const double perSecond = static_cast<double>(count - was) / kCpuSeconds;
    r.wakeups += perSecond;
    if (perSecond > 0)
      r.threads += (r.threads.empty() ? "" : ", ") + thread + " " + fixed(perSecond, 1);
  }
  if (r.wakeups <= 0) r.failure = name + " never woke in " + std::to_string(kCpuSeconds) + " s";
  return r;
}

void cpuWakeupsAndXServer() {
  std::cerr << "CPU, wakeups and X server CPU: clock, xclock, bare loops, " << kCpuSeconds
            << " s each, " << kCpuRounds << " rounds\n";
  std::vector<double> clockCpu, xclockCpu, bareCpu, qtCpu, clockX, xclockX, clockWake, xclockWake;
  std::string clockThreads, failure;
  const auto note = [&failure](const Running& r) {
    if (failure.empty()) failure = r.failure;
    return r.failure.empty();
  };
  for (std::size_t round = 0; round < kCpuRounds; ++round) {
    const Running clock = measureRunning({.env = {"TZ=UTC"}}, kCaption, Pointer::Away);
    // xclock names its window by WM_NAME alone.
    const Running xclock =
        measureRunning({.args = {"-update", "1"}, .program = "xclock"}, "xclock", Pointer::Away);
    if (note(clock)) {
      clockCpu.push_back(clock.cpu);
      clockX.push_back(clock.xServer);
      clockWake.push_back(clock.wakeups);
      clockThreads = clock.threads;
    }
    if (note(xclock)) {
      xclockCpu.push_back(xclock.cpu);
      xclockX.push_back(xclock.xServer);
      xclockWake.push_back(xclock.wakeups);
    }
    if (const Running bare = measureRunning({.program = TARVELLO_BARE_LOOP}, "", Pointer::Away);
        note(bare)) {
      bareCpu.push_back(bare.cpu);
    }
    if (const Running qt = measureRunning({.program = TARVELLO_QT_TIMER_LOOP}, "", Pointer::Away);
        note(qt)) {
      qtCpu.push_back(qt.cpu);
    }
  }
  const auto figure = [&](const std::string& name, const std::vector<double>& clock,
                          const std::vector<double>& reference, double value, double ref,
                          const std::string& unit, double budget) {
    if (clock.size() != kCpuRounds || reference.size() != kCpuRounds) {
      fail(name, "a round was not measured: " + failure, "≤ " + fixed(budget, 2) + " ×");
    } else {
      add(name, value, ref, unit, budget);
    }
  };
  std::cerr << "  clock's wakeups by thread: " << clockThreads << "\n";
  // This machine's noise comes in bursts that a mean takes in: the median of the rounds.
  figure("client CPU of the running clock (vs xclock -update 1), median of " +
             std::to_string(kCpuRounds) + " rounds",
         clockCpu, xclockCpu, percentile(clockCpu, 0.5), percentile(xclockCpu, 0.5), "ms/s", 3.5);
  // What a refresh on a 1 ms timer could never go below, for reference.
  if (bareCpu.size() == kCpuRounds && qtCpu.size() == kCpuRounds &&
      xclockCpu.size() == kCpuRounds) {
    addReference(
        {"(reference) CPU of a bare 1 kHz loop; of a bare Qt 1 ms timer loop",
         fixed(mean(bareCpu), 2) + " ms/s; " + fixed(mean(qtCpu), 2) + " ms/s",
         fixed(mean(xclockCpu), 2) + " ms/s",
         fixed(mean(bareCpu) / mean(xclockCpu), 1) + "; " + fixed(mean(qtCpu) / mean(xclockCpu), 1),
         "", true, ""});
  } else {
    fail("(reference) CPU of a bare 1 kHz loop; of a bare Qt 1 ms timer loop",
         "a round was not measured: " + failure);
  }
  if (clockWake.size() == kCpuRounds && xclockWake.size() == kCpuRounds) {
    const double wakeups = mean(clockWake);
    rows.push_back({"wakeups per second, all threads (xclock -update 1 beside it)",
                    fixed(wakeups, 1) + " /s", fixed(mean(xclockWake), 1) + " /s",
                    fixed(wakeups / mean(xclockWake), 2), "≤ 10 /s (absolute)", wakeups <= 10.0,
                    ""});
    std::cerr << "  wakeups: " << rows.back().clock << " vs " << rows.back().reference << "\n";
  } else {
    fail("wakeups per second, all threads", "a round was not measured: " + failure, "≤ 10 /s");
  }
  const Running resting = measureRunning({.env = {"TZ=UTC"}}, kCaption, Pointer::OnTheWindow);
  if (resting.failure.empty()) {
    std::cerr << "  pointer on the window, wakeups by thread: " << resting.threads << "\n";
    addReference({"(reference) with the pointer resting on the window: wakeups; client CPU",
                  fixed(resting.wakeups, 1) + " /s; " + fixed(resting.cpu, 2) + " ms/s", "", "", "",
                  true, ""});
  } else {
    fail("(reference) with the pointer resting on the window", resting.failure);
  }
  // A few hundred microseconds a second, noisy from run to run: the median of the rounds.
  figure("X server CPU while it runs (vs xclock -update 1), median", clockX, xclockX,
         percentile(clockX, 0.5), percentile(xclockX, 0.5), "ms/s", 1.5);
}

// The instruction count of a callgrind output file; -1 when it holds none.
long callgrindCount(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  long total = -1;
  while (std::getline(in, line)) {
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) {
      total = std::strtol(line.substr(line.find(':') + 1).c_str(), nullptr, 10);
    }
  }
  return total;
}

long callgrindInstructions(const std::string& mode, const std::string& collect, long ticks) {
  const std::string out = "/tmp/tarvello-callgrind." + std::to_string(getpid());
  output("valgrind --tool=callgrind --callgrind-out-file=" + out + " '--toggle-collect=" + collect +
         "' " TARVELLO_TICK_DRIVER " " + mode + " " + std::to_string(ticks) + " 2>&1");
  const long total = callgrindCount(out);
  std::remove(out.c_str());
  return total;
}

void instructionsPerTick() {
  std::cerr << "Instructions per refresh tick (callgrind)\n";
  constexpr long kTicks = 2000;
  struct Kind {
    const char* mode;
    const char* collect;  // the functions counted
    const char* figure;
  };
  constexpr const char* kTick = "*refresh*";
  // The refresh as its timer delivers it, with the look for a listening assistive technology.
  constexpr const char* kRefresh = "ClockWindow::refresh*";
  for (const Kind& k :
       {Kind{"system", kTick, "instructions, tick that changes nothing (system clock)"},
        Kind{"unchanged", kTick, "instructions, tick that changes nothing (same instant)"},
        Kind{"second", kTick, "instructions, tick at a new second"},
        Kind{"hour", kTick, "instructions, tick at a new hour"},
        Kind{"refresh-second", kRefresh,
             "instructions, refresh at a new second, no assistive technology listening"}}) {
    // Twice the ticks, minus once: the start-up and the first tick drop out.
    const long once = callgrindInstructions(k.mode, k.collect, kTicks);
    const long twice = callgrindInstructions(k.mode, k.collect, 2 * kTicks);
    const bool unchanged = std::string(k.mode) == "system" || std::string(k.mode) == "unchanged";
    if (once <= 0 || twice <= once) {
      // Nothing collected: the driver did not run, or the functions were not found.
      fail(k.figure,
           "callgrind counted " + std::to_string(once) + " and " + std::to_string(twice) +
               " instructions in " + k.collect,
           unchanged ? "< 2000" : "");
      continue;
    }
    const double perTick = static_cast<double>(twice - once) / kTicks;
    addAbsolute(k.figure, fixed(perTick, 0), unchanged ? "< 2000" : "",
                !unchanged || perTick < 2000);
  }
}

void nanosecondsPerTick() {
  std::cerr << "Nanoseconds per refresh tick (Google Benchmark)\n";
  const std::string csv =
      output(TARVELLO_TICK_BENCH " --benchmark_format=csv --benchmark_min_time=0.3 2>/dev/null");
  std::istringstream lines(csv);
  std::string line;
  int found = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("\"tick/", 0) != 0 && line.rfind("\"systemClockTick", 0) != 0) continue;
    std::vector<std::string> cells;
    std::istringstream cellStream(line);
    std::string cell;
    while (std::getline(cellStream, cell, ',')) cells.push_back(cell);
    if (cells.size() > 3) {
      addAbsolute("ns, " + cells[0].substr(1, cells[0].size() - 2),
                  fixed(std::strtod(cells[3].c_str(), nullptr), 0) + " ns", "", true);
      ++found;
    }
  }
  if (found == 0) fail("ns per refresh tick", "Google Benchmark reported no tick");
}

void paints() {
  std::cerr << "Paints on real timers (offscreen)\n";
  // What changes in a second: one square (7 x 5 painted pixels) and the two dots (13 x 13 each)
  // lit and darkened once, each change painted once. A run that caught a new minute paints
  // more: the least of three counts.
  constexpr double kChangedArea = 7 * 5 + 2 * 2 * 13 * 13;
  constexpr double kChanges = 3;
  const std::string figure = "paints per second (paint events and drawings) / pixels per second";
  const std::string budget = "<= " + fixed(kChanges, 0) + " / " + fixed(kChangedArea, 0) +
                             " px/s (one paint per change, what changed)";
  double perSecond = 0, areaPerSecond = 0;
  for (int run = 0; run < 3 && (areaPerSecond <= 0 || areaPerSecond > kChangedArea); ++run) {
    std::istringstream out(output(TARVELLO_TICK_DRIVER " paints 3"));
    if (!(out >> perSecond >> areaPerSecond)) perSecond = areaPerSecond = 0;
  }
  // The blink alone paints twice a second: none at all is a clock that did not run.
  if (perSecond <= 0 || areaPerSecond <= 0) {
    fail(figure, "the driver counted no paints", budget);
    return;
  }
  addAbsolute(figure, fixed(perSecond, 1) + " / " + fixed(areaPerSecond, 0), budget,
              perSecond <= kChanges && areaPerSecond <= kChangedArea);
}

void memory() {
  std::cerr << "Resident memory after start-up\n";
  const std::string figure = "resident memory (vs a minimal Qt Widgets window)";
  std::vector<double> clockKb, minimalKb;
  // The resident size of a program whose window came up and which still runs, or why not.
  const auto resident = [](const ClockProcess::Options& options, const std::string& title,
                           std::vector<double>& into) -> std::string {
    XServer x;
    ClockProcess program(x, options);
    if (!waitForWindow(x.connection(), title)) return "no window \"" + title + "\"";
    usleepFor(3s);
    const long kb = residentKb(program.pid());
    if (!program.running() || kb <= 0) return "\"" + title + "\" ended, or /proc had no VmRSS";
    into.push_back(static_cast<double>(kb));
    return "";
  };
  for (int round = 0; round < 2; ++round) {
    for (const std::string& why :
         {resident({}, kCaption, clockKb),
          resident({.program = TARVELLO_MINIMAL_WINDOW}, "minimal", minimalKb)}) {
      if (!why.empty()) {
        fail(figure, why, "≤ 1.25 ×");
        return;
      }
    }
  }
  add(figure, mean(clockKb) / 1024, mean(minimalKb) / 1024, "MB", 1.25, 1);
}

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void startup() {
  std::cerr << "Start-up, exec to first correct face / first paint\n";
  constexpr int kRuns = 9;
  constexpr int kLeft = 381, kTop = 208;
  constexpr double kGiveUp = 10;  // seconds
  std::vector<double> clockMs, minimalMs, textMs;
  int missed = 0;  // starts that never showed what was waited for
  for (int round = 0; round < kRuns; ++round) {
    {
      XServer x;
      const auto t0 = std::chrono::steady_clock::now();
      ClockProcess clock(x, {.env = {"TZ=UTC"}});
      // Probed as lightly as the reference until its first paint: reading the whole face over
      // and over keeps the X server busy sending pictures while the clock waits for it.
      const int cx = kLeft + 244, cy = kTop + 188;
      const std::uint32_t before = Capture(x.connection(), cx, cy, 1, 1).at(cx, cy);
      while (Capture(x.connection(), cx, cy, 1, 1).at(cx, cy) == before &&
             secondsSince(t0) < kGiveUp) {
        usleepFor(500us);
      }
      bool right = false;
      while (!right && secondsSince(t0) < kGiveUp) {
        FaceReading f = readFaceAt(x.connection(), kLeft, kTop);
        f.dot1 = f.dot2 = false;
        right = f == expectedFace(wallSecond(), "UTC");
        if (!right) usleepFor(500us);
      }
      if (right) {
        clockMs.push_back(secondsSince(t0) * 1000);
      } else {
        ++missed;
      }
    }
    for (const bool text : {false, true}) {
      XServer x;
      const int cx = kLeft + 244, cy = kTop + 188;
      const std::uint32_t before = Capture(x.connection(), cx, cy, 1, 1).at(cx, cy);
      const auto t0 = std::chrono::steady_clock::now();
      ClockProcess minimal(
          x, {.args = text ? std::vector<std::string>{"--text"} : std::vector<std::string>{},
              .program = TARVELLO_MINIMAL_WINDOW});
      bool painted = false;
      while (!painted && secondsSince(t0) < kGiveUp) {
        painted = Capture(x.connection(), cx, cy, 1, 1).at(cx, cy) != before;
        if (!painted) usleepFor(500us);
      }
      if (painted) {
        (text ? textMs : minimalMs).push_back(secondsSince(t0) * 1000);
      } else {
        ++missed;
      }
    }
  }
  const std::string figure =
      "start-up to the first correct face (vs a minimal window with one text label), median of " +
      std::to_string(kRuns);
  if (missed > 0) {
    fail(figure, std::to_string(missed) + " starts showed nothing right within 10 s", "≤ 1.40 ×");
    return;
  }
  // Any window with text loads the font database: the reference draws one label.
  add(figure, percentile(clockMs, 0.5), percentile(textMs, 0.5), "ms", 1.4, 0);
  addReference(
      {"(reference) start-up vs a minimal window without text, median of " + std::to_string(kRuns),
       fixed(percentile(clockMs, 0.5), 0) + " ms", fixed(percentile(minimalMs, 0.5), 0) + " ms",
       fixed(percentile(clockMs, 0.5) / percentile(minimalMs, 0.5), 2), "", true, ""});
}

void latency() {
  std::cerr << "Latency of the seconds strip over " << kLatencySeconds << " s\n";
  XServer x;
  ClockProcess clock(x, {.env = {"TZ=UTC"}});
  const auto w = waitForWindow(x.connection(), kCaption);
  if (!w) {
    fail("latency after the second boundary", "the clock showed no window", "< 0.5 ms");
    return;
  }
  usleepFor(1500ms);
  const auto [ox, oy] = clientOrigin(x.connection(), *w);
  std::vector<double> latencies;
  int last = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kLatencySeconds);
  const auto squareLit = [&](int index) {
    const int sx = ox + 9 + 8 * index + 3, sy = oy + 364;
    return Capture(x.connection(), sx, sy, 1, 1).at(sx, sy) == 0xFF0000;
  };
  while (std::chrono::steady_clock::now() < end) {
    // Only the square that changes next is read: a reading of one pixel is quick, so the time it
    // is seen lies close to the time it was shown.
    int lit = last;
    if (last < 0) {
      lit = 0;
      while (lit < 59 && squareLit(lit)) ++lit;
    } else if (last < 59) {
      if (squareLit(last)) lit = last + 1;
    } else if (!squareLit(0)) {
      lit = 0;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (last >= 0 && lit != last && expectedFace(now.tv_sec, "UTC").seconds == lit) {
      latencies.push_back(static_cast<double>(now.tv_nsec) / 1e6);  // after the second began
    }
    last = lit;
    usleepFor(100us);  // leave the X server time for the clock's own requests
  }
  // A new square a second: far fewer samples than seconds is a clock that stopped.
  if (latencies.size() < kLatencySeconds / 2) {
    fail("latency after the second boundary",
         std::to_string(latencies.size()) + " new squares seen in " +
             std::to_string(kLatencySeconds) + " s",
         "< 0.5 ms");
    return;
  }
  const double median = percentile(latencies, 0.5);
  addAbsolute("latency after the second boundary, on the screen, median", fixed(median, 2) + " ms",
              "< 0.5 ms", median < 0.5);
  const double p99 = percentile(latencies, 0.99);
  addAbsolute("latency after the second boundary, on the screen, 99th percentile (" +
                  std::to_string(latencies.size()) + " s)",
              fixed(p99, 2) + " ms", "< 1 ms", p99 < 1.0);
  // In the program itself: when the new square is painted, before the X server shows it.
  std::istringstream inProcess(output("DISPLAY=" + x.display() +
                                      " QT_QPA_PLATFORM=xcb " TARVELLO_TICK_DRIVER " latency " +
                                      std::to_string(kLatencySeconds) + " 2>/dev/null"));
  double paintMedian = 0, paintP99 = 0;
  if (!(inProcess >> paintMedian >> paintP99) || paintMedian <= 0) {
    fail("latency to the new square's paint, in the program",
         "the driver reported no paint of a new square", "< 0.5 / 1 ms");
    return;
  }
  addAbsolute("latency to the new square's paint, in the program: median / 99th percentile",
              fixed(paintMedian, 2) + " / " + fixed(paintP99, 2) + " ms", "< 0.5 / 1 ms",
              paintMedian < 0.5 && paintP99 < 1.0);
}

void endurance() {
  std::cerr << "Endurance: two days compressed 1440 ×\n";
  for (const auto& [name, start] : {std::pair{"day into summer time", "2026-03-28 12:00:00"},
                                    std::pair{"day out of summer time", "2026-10-24 12:00:00"}}) {
    const EnduranceReport r = runEndurance({start, "Europe/Berlin", 1440, 60s, 500ms, 10s});
    const std::string figure =
        std::string("endurance, 24 h ") + name + ": checkpoints right / memory growth";
    // A checkpoint every half second for a minute: a hundred or so, or the clock did not run.
    if (r.checkpoints < 60 || r.rssAfterWarmUpKb <= 0) {
      fail(figure,
           std::to_string(r.checkpoints) + " checkpoints read" +
               (r.errors.empty() ? "" : ", printed: " + r.errors.substr(0, 80)),
           "all / < 1024 kB");
      continue;
    }
    const bool met = r.survived && r.onWallClockTimer && r.wrong.empty() && r.growthKb() < 1024 &&
                     r.errors.empty();
    addAbsolute(figure,
                std::to_string(r.checkpoints - static_cast<int>(r.wrong.size())) + "/" +
                    std::to_string(r.checkpoints) + " / " + std::to_string(r.growthKb()) +
                    " kB, each face within " + fixed(r.windowSeconds, 0) + " simulated s" +
                    (r.errors.empty() ? "" : ", printed: " + r.errors.substr(0, 80)) +
                    (r.wrong.empty() ? "" : "; first wrong: " + r.wrong.front()),
                "all / < 1024 kB", met);
  }
}

void cpu() {
  if (onPath("perf") && std::system("perf stat -e task-clock true >/dev/null 2>&1") == 0) {
    cpuWakeupsAndXServer();
  } else {
    fail("CPU, wakeups and X server CPU", "perf stat is not available (linux-perf)");
  }
}

// Where a callgrind profile's instructions go: the inclusive count of each function whose name
// holds one of `names`, summed over the names (each function counted once, at its largest line).
long inclusiveCount(const std::string& annotated, const std::vector<std::string>& names) {
  long total = 0;
  for (const std::string& name : names) {
    long most = 0;
    std::istringstream lines(annotated);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.find(name) == std::string::npos) continue;
      std::string digits;
      for (char c : line.substr(0, line.find('('))) {
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) digits += c;
      }
      if (!digits.empty()) most = std::max(most, std::stol(digits));
    }
    total += most;
  }
  return total;
}

// Instructions of the whole running clock over one minute of the wall clock, after 8 s to
// settle: every kind of change in it as often as it comes (59 new seconds, a new minute, the
// blink's 120 halves), so the count does not depend on when the run began. callgrind with
// instrumentation off at the start, turned on and dumped through callgrind_control.
void instructionsRunning() {
  constexpr int kSeconds = 60;
  constexpr int kChanges = 3 * kSeconds;  // the new second and the blink's two halves
  constexpr long kBudget = 80000;
  std::cerr << "Instructions per second of the running clock (callgrind, whole process, "
            << kSeconds << " s)\n";
  const std::string figure =
      "instructions per second of the running clock, whole process, over a minute";
  const std::string budget = "≤ " + std::to_string(kBudget);
  const std::string out = "/tmp/tarvello-running-callgrind." + std::to_string(getpid());
  // The first dump goes to out.1; callgrind writes `out` itself as the clock ends. Both go.
  const std::string dump = out + ".1";
  struct RemoveOutput {
    std::vector<std::string> paths;
    ~RemoveOutput() {
      for (const std::string& path : paths) std::remove(path.c_str());
    }
  } removeOutput{{out, dump}};
  XServer x;
  ClockProcess clock(x, {.env = {"TZ=UTC"},
                         .wrapper = {"valgrind", "--tool=callgrind", "--instr-atstart=no",
                                     "--callgrind-out-file=" + out}});
  if (!waitForWindow(x.connection(), kCaption, 60s)) {
    fail(figure, "the clock under callgrind showed no window", budget);
    return;
  }
  usleepFor(8s);
  // Begin half-way through a second, away from its tick.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  usleepFor(std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::nanoseconds((1'500'000'000L - now.tv_nsec) % 1'000'000'000L)));
  const std::string pid = std::to_string(clock.pid());
  const auto control = [&pid](const std::string& what) {
    return std::system(("callgrind_control " + what + " " + pid + " >/dev/null 2>&1").c_str());
  };
  if (control("--instr=on") != 0) {
    fail(figure, "callgrind_control could not turn collection on", budget);
    return;
  }
  usleepFor(std::chrono::seconds(kSeconds));
  const int dumped = control("--dump");
  const long total = callgrindCount(dump);
  if (dumped != 0 || total <= 0 || !clock.running()) {
    fail(figure, "callgrind dumped no count (" + std::to_string(total) + ")", budget);
    return;
  }
  const double perSecond = static_cast<double>(total) / kSeconds;
  const std::string annotated = output("callgrind_annotate --inclusive=yes " + dump);
  const auto share = [&](const std::vector<std::string>& names) {
    return fixed(100.0 * static_cast<double>(inclusiveCount(annotated, names)) /
                     static_cast<double>(total),
                 0) +
           " %";
  };
  const std::string where =
      "drawing what changed " + share({"LampRedraw::drawPending()"}) + " (of it the flush " +
      share({"QBackingStore::flush("}) + "), the ticks " +
      share({"ClockFace::lightDots() [", "ClockFace::darkenDots() [", "ClockFace::refresh() [",
             "AccessibleClock::announceChange() ["}) +
      ", widget repaints " + share({"QWidgetRepaintManager::sync() ["}) +
      ", the rest the event loop and timers";
  addAbsolute(figure,
              fixed(perSecond, 0) + " /s, " + fixed(static_cast<double>(total) / kChanges, 0) +
                  " per visible change: " + where,
              budget, perSecond <= kBudget);
}

void instructions() {
  if (onPath("valgrind")) {
    instructionsPerTick();
    instructionsRunning();
  } else {
    fail("instructions per tick", "valgrind is not available");
  }
}

}  // namespace

// With names of parts ("cpu latency"), only those run.
int main(int argc, char** argv) {
  const std::vector<std::pair<std::string, void (*)()>> parts{{"cpu", cpu},
                                                              {"instructions", instructions},
                                                              {"ns", nanosecondsPerTick},
                                                              {"paints", paints},
                                                              {"memory", memory},
                                                              {"startup", startup},
                                                              {"latency", latency},
                                                              {"endurance", endurance}};
  const std::vector<std::string> chosen(argv + 1, argv + argc);
  for (const auto& [name, run] : parts) {
    if (chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end()) run();
  }

  std::cout << "| figure | clock | reference | ratio | budget | met |\n|---|---|---|---|---|---|\n";
  bool all = true;
  for (const Row& r : rows) {
    const std::string verdict = !r.failure.empty() ? "NO: " + r.failure
                                : r.budget.empty() ? ""
                                : r.met            ? "yes"
                                                   : "NO";
    std::cout << "| " << r.figure << " | " << r.clock << " | " << r.reference << " | " << r.ratio
              << " | " << r.budget << " | " << verdict << " |\n";
    all = all && r.met;
  }
  return all ? 0 : 1;
}
