// Figures read from the screen: start-up to the first correct face, the latency of each new
// second, and two days of endurance under a fast fake clock.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "figures.h"
#include "tool_runners.h"
#include "x_session.h"

namespace bench {
namespace {

using namespace harness;
using namespace std::chrono_literals;

constexpr int kLatencySeconds = 30;

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

void startup(ResultsTable& table) {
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
    table.fail(figure, std::to_string(missed) + " starts showed nothing right within 10 s",
               "≤ 1.40 ×");
    return;
  }
  // Any window with text loads the font database: the reference draws one label.
  table.add(figure, percentile(clockMs, 0.5), percentile(textMs, 0.5), "ms", 1.4, 0);
  table.addReference(
      {"(reference) start-up vs a minimal window without text, median of " + std::to_string(kRuns),
       fixed(percentile(clockMs, 0.5), 0) + " ms", fixed(percentile(minimalMs, 0.5), 0) + " ms",
       fixed(percentile(clockMs, 0.5) / percentile(minimalMs, 0.5), 2), "", true, ""});
}

void latency(ResultsTable& table) {
  std::cerr << "Latency of the seconds strip over " << kLatencySeconds << " s\n";
  XServer x;
  ClockProcess clock(x, {.env = {"TZ=UTC"}});
  const auto w = waitForWindow(x.connection(), kCaption);
  if (!w) {
    table.fail("latency after the second boundary", "the clock showed no window", "< 0.5 ms");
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
    table.fail("latency after the second boundary",
               std::to_string(latencies.size()) + " new squares seen in " +
                   std::to_string(kLatencySeconds) + " s",
               "< 0.5 ms");
    return;
  }
  const double median = percentile(latencies, 0.5);
  table.addAbsolute("latency after the second boundary, on the screen, median",
                    fixed(median, 2) + " ms", "< 0.5 ms", median < 0.5);
  const double p99 = percentile(latencies, 0.99);
  table.addAbsolute("latency after the second boundary, on the screen, 99th percentile (" +
                        std::to_string(latencies.size()) + " s)",
                    fixed(p99, 2) + " ms", "< 1 ms", p99 < 1.0);
  // In the program itself: when the new square is painted, before the X server shows it.
  std::istringstream inProcess(output("DISPLAY=" + x.display() +
                                      " QT_QPA_PLATFORM=xcb " TARVELLO_TICK_DRIVER " latency " +
                                      std::to_string(kLatencySeconds) + " 2>/dev/null"));
  double paintMedian = 0, paintP99 = 0;
  if (!(inProcess >> paintMedian >> paintP99) || paintMedian <= 0) {
    table.fail("latency to the new square's paint, in the program",
               "the driver reported no paint of a new square", "< 0.5 / 1 ms");
    return;
  }
  table.addAbsolute("latency to the new square's paint, in the program: median / 99th percentile",
                    fixed(paintMedian, 2) + " / " + fixed(paintP99, 2) + " ms", "< 0.5 / 1 ms",
                    paintMedian < 0.5 && paintP99 < 1.0);
}

void endurance(ResultsTable& table) {
  std::cerr << "Endurance: two days compressed 1440 ×\n";
  for (const auto& [name, start] : {std::pair{"day into summer time", "2026-03-28 12:00:00"},
                                    std::pair{"day out of summer time", "2026-10-24 12:00:00"}}) {
    const EnduranceReport r = runEndurance({start, "Europe/Berlin", 1440, 60s, 500ms, 10s});
    const std::string figure =
        std::string("endurance, 24 h ") + name + ": checkpoints right / memory growth";
    // A checkpoint every half second for a minute: a hundred or so, or the clock did not run.
    if (r.checkpoints < 60 || r.rssAfterWarmUpKb <= 0) {
      table.fail(figure,
                 std::to_string(r.checkpoints) + " checkpoints read" +
                     (r.errors.empty() ? "" : ", printed: " + r.errors.substr(0, 80)),
                 "all / < 1024 kB");
      continue;
    }
    const bool met = r.survived && r.onWallClockTimer && r.wrong.empty() && r.growthKb() < 1024 &&
                     r.errors.empty();
    table.addAbsolute(figure,
                      std::to_string(r.checkpoints - static_cast<int>(r.wrong.size())) + "/" +
                          std::to_string(r.checkpoints) + " / " + std::to_string(r.growthKb()) +
                          " kB, each face within " + fixed(r.windowSeconds, 0) + " simulated s" +
                          (r.errors.empty() ? "" : ", printed: " + r.errors.substr(0, 80)) +
                          (r.wrong.empty() ? "" : "; first wrong: " + r.wrong.front()),
                      "all / < 1024 kB", met);
  }
}

}  // namespace bench
