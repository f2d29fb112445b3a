// Figures from perf and /proc: the running clock's CPU, wakeups and X server CPU beside xclock and
// bare loops, and its resident memory beside a minimal window.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "figures.h"
#include "tool_runners.h"
#include "x_session.h"

namespace bench {
namespace {

using namespace harness;
using namespace std::chrono_literals;

constexpr int kCpuSeconds = 10;
// Rounds of the CPU figures, the clock and its references side by side in each.
constexpr std::size_t kCpuRounds = 5;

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
  for (const ThreadSwitches& thread : wakeupsBetween(before, after)) {
    const double perSecond = static_cast<double>(thread.switches) / kCpuSeconds;
    r.wakeups += perSecond;
    if (perSecond > 0) {
      r.threads += (r.threads.empty() ? "" : ", ") + thread.name + " " +
                   std::to_string(thread.tid) + " " + fixed(perSecond, 1);
    }
  }
  if (r.wakeups <= 0) r.failure = name + " never woke in " + std::to_string(kCpuSeconds) + " s";
  return r;
}

void cpuWakeupsAndXServer(ResultsTable& table) {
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
      table.fail(name, "a round was not measured: " + failure, "≤ " + fixed(budget, 2) + " ×");
    } else {
      table.add(name, value, ref, unit, budget);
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
    table.addReference(
        {"(reference) CPU of a bare 1 kHz loop; of a bare Qt 1 ms timer loop",
         fixed(mean(bareCpu), 2) + " ms/s; " + fixed(mean(qtCpu), 2) + " ms/s",
         fixed(mean(xclockCpu), 2) + " ms/s",
         fixed(mean(bareCpu) / mean(xclockCpu), 1) + "; " + fixed(mean(qtCpu) / mean(xclockCpu), 1),
         "", true, ""});
  } else {
    table.fail("(reference) CPU of a bare 1 kHz loop; of a bare Qt 1 ms timer loop",
               "a round was not measured: " + failure);
  }
  if (clockWake.size() == kCpuRounds && xclockWake.size() == kCpuRounds) {
    const double wakeups = mean(clockWake);
    table.addRow({"wakeups per second, all threads (xclock -update 1 beside it)",
                  fixed(wakeups, 1) + " /s", fixed(mean(xclockWake), 1) + " /s",
                  fixed(wakeups / mean(xclockWake), 2), "≤ 10 /s (absolute)", wakeups <= 10.0, ""});
    std::cerr << "  wakeups: " << table.last().clock << " vs " << table.last().reference << "\n";
  } else {
    table.fail("wakeups per second, all threads", "a round was not measured: " + failure,
               "≤ 10 /s");
  }
  const Running resting = measureRunning({.env = {"TZ=UTC"}}, kCaption, Pointer::OnTheWindow);
  if (resting.failure.empty()) {
    std::cerr << "  pointer on the window, wakeups by thread: " << resting.threads << "\n";
    table.addReference({"(reference) with the pointer resting on the window: wakeups; client CPU",
                        fixed(resting.wakeups, 1) + " /s; " + fixed(resting.cpu, 2) + " ms/s", "",
                        "", "", true, ""});
  } else {
    table.fail("(reference) with the pointer resting on the window", resting.failure);
  }
  // A few hundred microseconds a second, noisy from run to run: the median of the rounds.
  figure("X server CPU while it runs (vs xclock -update 1), median", clockX, xclockX,
         percentile(clockX, 0.5), percentile(xclockX, 0.5), "ms/s", 1.5);
}

}  // namespace

void cpu(ResultsTable& table) {
  if (perfAvailable()) {
    cpuWakeupsAndXServer(table);
  } else {
    table.fail("CPU, wakeups and X server CPU", "perf stat is not available (linux-perf)");
  }
}

void memory(ResultsTable& table) {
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
        table.fail(figure, why, "≤ 1.25 ×");
        return;
      }
    }
  }
  table.add(figure, mean(clockKb) / 1024, mean(minimalKb) / 1024, "MB", 1.25, 1);
}

}  // namespace bench
