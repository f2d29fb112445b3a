// `make bench`: what the clock costs while it runs all day, each figure measured in this run side
// by side with a reference, printed as one table.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "x_session.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

const std::string kCaption = "Tarvello - created by Kestrun - v1.1";
constexpr int kCpuSeconds = 10;
constexpr int kLatencySeconds = 30;

struct Row {
  std::string figure, clock, reference, ratio, budget;
  bool met;
};
std::vector<Row> rows;

std::string fixed(double v, int digits) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(digits);
  s << v;
  return s.str();
}

void add(const std::string& figure, double clock, double reference, const std::string& unit,
         double budgetRatio, int digits = 2) {
  const double ratio = clock / reference;
  rows.push_back({figure, fixed(clock, digits) + " " + unit, fixed(reference, digits) + " " + unit,
                  fixed(ratio, 2), "≤ " + fixed(budgetRatio, 2) + " ×", ratio <= budgetRatio});
  std::cerr << "  " << figure << ": " << rows.back().clock << " vs " << rows.back().reference
            << "\n";
}

void addAbsolute(const std::string& figure, const std::string& value, const std::string& budget,
                 bool met) {
  rows.push_back({figure, value, "", "", budget, met});
  std::cerr << "  " << figure << ": " << value << "\n";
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
// /proc's utime is sampled at the scheduler tick).
std::vector<double> taskClockMs(const std::vector<pid_t>& pids, int seconds) {
  std::vector<FILE*> pipes;
  for (pid_t pid : pids) {
    const std::string command = "perf stat -x, -e task-clock -p " + std::to_string(pid) +
                                " -- sleep " + std::to_string(seconds) + " 2>&1";
    pipes.push_back(popen(command.c_str(), "r"));
  }
  std::vector<double> ms;
  for (FILE* p : pipes) {
    double value = -1;
    std::array<char, 512> line{};
    while (p != nullptr && fgets(line.data(), line.size(), p) != nullptr) {
      if (std::string(line.data()).find("task-clock") != std::string::npos)
        value = std::strtod(line.data(), nullptr);
    }
    if (p != nullptr) pclose(p);
    ms.push_back(value);
  }
  return ms;
}

double mean(const std::vector<double>& v) {
  return std::accumulate(v.begin(), v.end(), 0.0) / v.size();
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(p * v.size())) - 1)];
}

// One program on an X server of its own, measured over the same seconds: its CPU, the server's
// CPU and its wakeups (the sum over its threads of the times it slept and was woken).
struct Running {
  double cpu = 0, xServer = 0, wakeups = 0;
  std::string threads;  // wakeups by thread
};

enum class Pointer { Away, OnTheWindow };

Running measureRunning(const ClockProcess::Options& options, const std::string& title,
                       Pointer pointer) {
  XServer x;
  ClockProcess program(x, options);
  if (!title.empty()) waitForWindow(x.connection(), title);
  usleepFor(1500ms);
  // The pointer crosses the window and comes to rest, as a user's does.
  movePointer(x.connection(), 600, 400);
  usleepFor(300ms);
  if (pointer == Pointer::Away) movePointer(x.connection(), 5, 5);
  usleepFor(1s);
  const auto before = voluntarySwitches(program.pid());
  const auto ms = taskClockMs({program.pid(), x.pid()}, kCpuSeconds);
  const auto after = voluntarySwitches(program.pid());
  Running r{ms[0] / kCpuSeconds, ms[1] / kCpuSeconds, 0, ""};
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
  return r;
}

void cpuWakeupsAndXServer() {
  std::cerr << "CPU, wakeups and X server CPU: clock, xclock, bare loops, " << kCpuSeconds
            << " s each, three rounds\n";
  std::vector<double> clockCpu, xclockCpu, bareCpu, qtCpu, clockX, xclockX, clockWake, xclockWake;
  std::string clockThreads;
  for (int round = 0; round < 3; ++round) {
    const Running clock = measureRunning({.env = {"TZ=UTC"}}, kCaption, Pointer::Away);
    const Running xclock =
        measureRunning({.args = {"-update", "1"}, .program = "xclock"}, "xclock", Pointer::Away);
    clockCpu.push_back(clock.cpu);
    clockX.push_back(clock.xServer);
    clockWake.push_back(clock.wakeups);
    clockThreads = clock.threads;
    xclockCpu.push_back(xclock.cpu);
    xclockX.push_back(xclock.xServer);
    xclockWake.push_back(xclock.wakeups);
    bareCpu.push_back(measureRunning({.program = TARVELLO_BARE_LOOP}, "", Pointer::Away).cpu);
    qtCpu.push_back(measureRunning({.program = TARVELLO_QT_TIMER_LOOP}, "", Pointer::Away).cpu);
  }
  std::cerr << "  clock's wakeups by thread: " << clockThreads << "\n";
  add("client CPU of the running clock (vs xclock -update 1)", mean(clockCpu), mean(xclockCpu),
      "ms/s", 4.0);
  // What a refresh on a 1 ms timer could never go below, for reference.
  rows.push_back(
      {"(reference) CPU of a bare 1 kHz loop; of a bare Qt 1 ms timer loop",
       fixed(mean(bareCpu), 2) + " ms/s; " + fixed(mean(qtCpu), 2) + " ms/s",
       fixed(mean(xclockCpu), 2) + " ms/s",
       fixed(mean(bareCpu) / mean(xclockCpu), 1) + "; " + fixed(mean(qtCpu) / mean(xclockCpu), 1),
       "", true});
  const double wakeups = mean(clockWake);
  rows.push_back({"wakeups per second, all threads (vs xclock -update 1)",
                  fixed(wakeups, 1) + " /s", fixed(mean(xclockWake), 1) + " /s",
                  fixed(wakeups / mean(xclockWake), 2), "≤ 10 /s", wakeups <= 10.0});
  std::cerr << "  wakeups: " << rows.back().clock << " vs " << rows.back().reference << "\n";
  const Running resting = measureRunning({.env = {"TZ=UTC"}}, kCaption, Pointer::OnTheWindow);
  std::cerr << "  pointer on the window, wakeups by thread: " << resting.threads << "\n";
  rows.push_back({"(reference) with the pointer resting on the window: wakeups; client CPU",
                  fixed(resting.wakeups, 1) + " /s; " + fixed(resting.cpu, 2) + " ms/s", "", "", "",
                  true});
  // A few hundred microseconds a second, noisy from run to run: the median of the rounds.
  add("X server CPU while it runs (vs xclock -update 1), median", percentile(clockX, 0.5),
      percentile(xclockX, 0.5), "ms/s", 1.5);
}

long callgrindInstructions(const std::string& mode, const std::string& collect, long ticks) {
  const std::string out = "/tmp/tarvello-callgrind." + std::to_string(getpid());
  output("valgrind --tool=callgrind --callgrind-out-file=" + out + " '--toggle-collect=" + collect +
         "' " TARVELLO_TICK_DRIVER " " + mode + " " + std::to_string(ticks) + " 2>&1");
  std::ifstream in(out);
  std::string line;
  long total = -1;
  while (std::getline(in, line)) {
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
      total = std::stol(line.substr(line.find(':') + 1));
  }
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
  constexpr const char* kTick = "*Timer3Timer*";
  // The refresh as its timer delivers it, with the look for a listening assistive technology.
  constexpr const char* kRefresh = "Form1Window::refresh*";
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
    const double perTick = static_cast<double>(twice - once) / kTicks;
    const bool unchanged = std::string(k.mode) == "system" || std::string(k.mode) == "unchanged";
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
  while (std::getline(lines, line)) {
    if (line.rfind("\"tick/", 0) != 0 && line.rfind("\"systemClockTick", 0) != 0) continue;
    std::vector<std::string> cells;
    std::istringstream cellStream(line);
    std::string cell;
    while (std::getline(cellStream, cell, ',')) cells.push_back(cell);
    if (cells.size() > 3)
      addAbsolute("ns, " + cells[0].substr(1, cells[0].size() - 2),
                  fixed(std::stod(cells[3]), 0) + " ns", "", true);
  }
}

void paints() {
  std::cerr << "Paints on real timers (offscreen)\n";
  // What changes in a second: one square (7 x 5 painted pixels) and the two dots (13 x 13 each)
  // lit and darkened once. A run that caught a new minute paints more: the least of three counts.
  constexpr double kChangedArea = 7 * 5 + 2 * 2 * 13 * 13;
  double perSecond = 0, areaPerSecond = 1e9;
  for (int run = 0; run < 3 && areaPerSecond > kChangedArea; ++run) {
    std::istringstream out(output(TARVELLO_TICK_DRIVER " paints 3"));
    out >> perSecond >> areaPerSecond;
  }
  addAbsolute("paint events per second / pixels repainted per second",
              fixed(perSecond, 1) + " / " + fixed(areaPerSecond, 0),
              "<= " + fixed(kChangedArea, 0) + " px/s (what changed)",
              areaPerSecond <= kChangedArea);
}

void memory() {
  std::cerr << "Resident memory after start-up\n";
  std::vector<double> clockKb, minimalKb;
  for (int round = 0; round < 2; ++round) {
    {
      XServer x;
      ClockProcess clock(x, {});
      waitForWindow(x.connection(), kCaption);
      usleepFor(3s);
      clockKb.push_back(static_cast<double>(residentKb(clock.pid())));
    }
    {
      XServer x;
      ClockProcess minimal(x, {.program = TARVELLO_MINIMAL_WINDOW});
      waitForWindow(x.connection(), "minimal");
      usleepFor(3s);
      minimalKb.push_back(static_cast<double>(residentKb(minimal.pid())));
    }
  }
  add("resident memory (vs a minimal Qt Widgets window)", mean(clockKb) / 1024,
      mean(minimalKb) / 1024, "MB", 1.25, 1);
}

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void startup() {
  std::cerr << "Start-up, exec to first correct face / first paint\n";
  constexpr int kRuns = 9;
  constexpr int kLeft = 381, kTop = 208;
  std::vector<double> clockMs, minimalMs, textMs;
  for (int round = 0; round < kRuns; ++round) {
    {
      XServer x;
      const auto t0 = std::chrono::steady_clock::now();
      ClockProcess clock(x, {.env = {"TZ=UTC"}});
      while (secondsSince(t0) < 10) {
        FaceReading f = readFaceAt(x.connection(), kLeft, kTop);
        f.dot1 = f.dot2 = false;
        if (f == expectedFace(wallSecond(), "UTC")) break;
        usleepFor(500us);
      }
      clockMs.push_back(secondsSince(t0) * 1000);
    }
    for (const bool text : {false, true}) {
      XServer x;
      const int cx = kLeft + 244, cy = kTop + 188;
      const std::uint32_t before = Capture(x.connection(), cx, cy, 1, 1).at(cx, cy);
      const auto t0 = std::chrono::steady_clock::now();
      ClockProcess minimal(
          x, {.args = text ? std::vector<std::string>{"--text"} : std::vector<std::string>{},
              .program = TARVELLO_MINIMAL_WINDOW});
      while (secondsSince(t0) < 10 && Capture(x.connection(), cx, cy, 1, 1).at(cx, cy) == before) {
        usleepFor(500us);
      }
      (text ? textMs : minimalMs).push_back(secondsSince(t0) * 1000);
    }
  }
  // Any window with text loads the font database: the reference draws one label.
  add("start-up to the first correct face (vs a minimal window with one text label), median of " +
          std::to_string(kRuns),
      percentile(clockMs, 0.5), percentile(textMs, 0.5), "ms", 1.4, 0);
  rows.push_back(
      {"(reference) start-up vs a minimal window without text, median of " + std::to_string(kRuns),
       fixed(percentile(clockMs, 0.5), 0) + " ms", fixed(percentile(minimalMs, 0.5), 0) + " ms",
       fixed(percentile(clockMs, 0.5) / percentile(minimalMs, 0.5), 2), "", true});
}

void latency() {
  std::cerr << "Latency of the seconds strip over " << kLatencySeconds << " s\n";
  XServer x;
  ClockProcess clock(x, {.env = {"TZ=UTC"}});
  const auto w = waitForWindow(x.connection(), kCaption);
  if (!w) return;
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
  if (latencies.empty()) return;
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
  inProcess >> paintMedian >> paintP99;
  addAbsolute("latency to the new square's paint, in the program: median / 99th percentile",
              fixed(paintMedian, 2) + " / " + fixed(paintP99, 2) + " ms", "< 0.5 / 1 ms",
              paintMedian < 0.5 && paintP99 < 1.0);
}

void endurance() {
  std::cerr << "Endurance: two days compressed 1440 ×\n";
  for (const auto& [name, start] : {std::pair{"day into summer time", "2026-03-28 12:00:00"},
                                    std::pair{"day out of summer time", "2026-10-24 12:00:00"}}) {
    const EnduranceReport r = runEndurance({start, "Europe/Berlin", 1440, 60s, 500ms, 10s});
    const bool met = r.survived && r.onWallClockTimer && r.wrong.empty() && r.growthKb() < 1024 &&
                     r.errors.empty();
    addAbsolute(std::string("endurance, 24 h ") + name + ": checkpoints right / memory growth",
                std::to_string(r.checkpoints - static_cast<int>(r.wrong.size())) + "/" +
                    std::to_string(r.checkpoints) + " / " + std::to_string(r.growthKb()) + " kB" +
                    (r.errors.empty() ? "" : ", printed: " + r.errors.substr(0, 80)),
                "all / < 1024 kB", met);
  }
}

void cpu() {
  if (onPath("perf") && std::system("perf stat -e task-clock true >/dev/null 2>&1") == 0) {
    cpuWakeupsAndXServer();
  } else {
    addAbsolute("CPU and X server CPU", "not measured: perf stat is not available", "", false);
  }
}

void instructions() {
  if (onPath("valgrind")) {
    instructionsPerTick();
  } else {
    addAbsolute("instructions per tick", "not measured: valgrind is not available", "", false);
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
    std::cout << "| " << r.figure << " | " << r.clock << " | " << r.reference << " | " << r.ratio
              << " | " << r.budget << " | " << (r.budget.empty() ? "" : (r.met ? "yes" : "NO"))
              << " |\n";
    all = all && r.met;
  }
  return all ? 0 : 1;
}
