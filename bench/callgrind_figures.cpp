// Figures from callgrind: instructions per refresh tick of each kind, and of the whole running
// clock over a minute with where they go.
#include <unistd.h>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "figures.h"
#include "tool_runners.h"
#include "x_session.h"

namespace bench {
namespace {

using namespace harness;
using namespace std::chrono_literals;

long callgrindInstructions(const std::string& mode, const std::string& collect, long ticks) {
  const std::string out = "/tmp/tarvello-callgrind." + std::to_string(getpid());
  output("valgrind --tool=callgrind --callgrind-out-file=" + out + " '--toggle-collect=" + collect +
         "' " TARVELLO_TICK_DRIVER " " + mode + " " + std::to_string(ticks) + " 2>&1");
  const long total = callgrindCount(out);
  std::remove(out.c_str());
  return total;
}

void instructionsPerTick(ResultsTable& table) {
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
      table.fail(k.figure,
                 "callgrind counted " + std::to_string(once) + " and " + std::to_string(twice) +
                     " instructions in " + k.collect,
                 unchanged ? "< 2000" : "");
      continue;
    }
    const double perTick = static_cast<double>(twice - once) / kTicks;
    table.addAbsolute(k.figure, fixed(perTick, 0), unchanged ? "< 2000" : "",
                      !unchanged || perTick < 2000);
  }
}

constexpr int kRunningSeconds = 60;

// A zone a few minutes ahead of UTC in which the minutes about to come are ordinary ones: the
// ones digit 2 now, so seven new minutes before a new ten minutes or hour, whose many bars would
// make a minute's count depend on when the run began (what they cost is the per-tick rows').
std::string ordinaryMinutesZone() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  const int ahead = (12 - utc.tm_min % 10) % 10;
  return "TZ=BENCH-00:0" + std::to_string(ahead);
}

// What callgrind counted of the whole running clock over a minute, or why nothing.
struct RunningCount {
  long total = 0;
  std::string annotated;  // callgrind_annotate's inclusive counts
  std::string failure;
};

// Instructions of the whole running clock over one minute of the wall clock, after 8 s to
// settle: every change of an ordinary minute as often as it comes (59 new seconds, a new minute,
// the blink's 120 halves), so the count does not depend on when the run began. callgrind with
// instrumentation off at the start, turned on and dumped through callgrind_control. On an X
// server with `resources` (a desktop's Xft.dpi) where given.
RunningCount countRunning(const std::string& resources) {
  RunningCount count;
  const std::string out = "/tmp/tarvello-running-callgrind." + std::to_string(getpid());
  // The first dump goes to out.1; callgrind writes `out` itself as the clock ends. Both go.
  const std::string dump = out + ".1";
  struct RemoveOutput {
    std::vector<std::string> paths;
    ~RemoveOutput() {
      for (const std::string& path : paths) std::remove(path.c_str());
    }
  } removeOutput{{out, dump}};
  XServer x(false, "2048x1536x24", resources);
  ClockProcess clock(x, {.env = {ordinaryMinutesZone()},
                         .wrapper = {"valgrind", "--tool=callgrind", "--instr-atstart=no",
                                     "--callgrind-out-file=" + out}});
  if (!waitForWindow(x.connection(), kCaption, 60s)) {
    count.failure = "the clock under callgrind showed no window";
    return count;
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
    count.failure = "callgrind_control could not turn collection on";
    return count;
  }
  usleepFor(std::chrono::seconds(kRunningSeconds));
  const int dumped = control("--dump");
  count.total = callgrindCount(dump);
  if (dumped != 0 || count.total <= 0 || !clock.running()) {
    count.failure = "callgrind dumped no count (" + std::to_string(count.total) + ")";
    return count;
  }
  count.annotated = output("callgrind_annotate --inclusive=yes " + dump);
  return count;
}

void instructionsRunning(ResultsTable& table) {
  constexpr int kChanges = 3 * kRunningSeconds;  // the new second and the blink's two halves
  constexpr long kBudget = 80000;
  std::cerr << "Instructions per second of the running clock (callgrind, whole process, "
            << kRunningSeconds << " s), at one and two device pixels a pixel\n";
  const std::string figure =
      "instructions per second of the running clock, whole process, over a minute";
  const std::string budget = "≤ " + std::to_string(kBudget);
  const RunningCount single = countRunning("");
  if (!single.failure.empty()) {
    table.fail(figure, single.failure, budget);
  } else {
    const double perSecond = static_cast<double>(single.total) / kRunningSeconds;
    const auto share = [&](const std::vector<std::string>& names) {
      return fixed(100.0 * static_cast<double>(inclusiveCount(single.annotated, names)) /
                       static_cast<double>(single.total),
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
    table.addAbsolute(figure,
                      fixed(perSecond, 0) + " /s, " +
                          fixed(static_cast<double>(single.total) / kChanges, 0) +
                          " per visible change: " + where,
                      budget, perSecond <= kBudget);
  }
  // A desktop at 200 %: four device pixels to each pixel a change writes and sends.
  const std::string doubled =
      "instructions per second of the running clock at Xft.dpi 192 (vs the same at 96)";
  const RunningCount twice = countRunning("Xft.dpi:\t192\n");
  if (!twice.failure.empty() || !single.failure.empty()) {
    table.fail(doubled, !twice.failure.empty() ? twice.failure : "no count at 96 dpi", "≤ 1.50 ×");
    return;
  }
  table.add(doubled, static_cast<double>(twice.total) / kRunningSeconds,
            static_cast<double>(single.total) / kRunningSeconds, "/s", 1.5, 0);
}

}  // namespace

void instructions(ResultsTable& table) {
  if (onPath("valgrind")) {
    instructionsPerTick(table);
    instructionsRunning(table);
  } else {
    table.fail("instructions per tick", "valgrind is not available");
  }
}

}  // namespace bench
