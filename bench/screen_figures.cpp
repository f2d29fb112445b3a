// Figures read from the screen: start-up to the first correct face, the latency of each new
// second, and two days of endurance under a fast fake clock.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include "figures.h"
#include "tool_runners.h"
#include "x_session.h"

namespace bench {
namespace {

using namespace harness;
using namespace std::chrono_literals;

// Latency is measured in turns of this many seconds, so that the clock and what it is judged
// beside see the same noise. One sample a second: under 100 samples the 99th percentile is the
// single worst second, which one hiccup of the machine decides.
constexpr int kLatencyRounds = 10;
constexpr std::chrono::seconds kLatencyRound{10};
// The clock and the bare timer in the program, at once, for as many samples.
constexpr std::chrono::seconds kProgramLatency{100};
// How much later than the bare timer the clock may paint its new square.
constexpr double kFloorMargin = 0.3;  // ms
// Where the seconds strip lies in the face.
constexpr int kFaceWidth = 489, kFaceHeight = 377, kStripTop = 345;

// A rectangle of the screen; an empty one stands for the whole screen.
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
  [[nodiscard]] bool meets(const XRectangle& r) const {
    return width == 0 ||
           (r.x < x + width && x < r.x + r.width && r.y < y + height && y < r.y + r.height);
  }
};

// How late after each whole second the X server reported the first drawing in `area`: the
// moment the new second reached the screen. Damage is what the server tells of every drawing
// as it makes it, so no reading of the screen slows the server down while it is measured.
std::vector<double> damageLatencies(Display* dpy, const ScreenArea& area,
                                    std::chrono::seconds span) {
  int eventBase = 0, errorBase = 0;
  if (XDamageQueryExtension(dpy, &eventBase, &errorBase) == 0) return {};
  const Damage damage = XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportRawRectangles);
  XSync(dpy, False);
  std::vector<double> ms;
  std::time_t counted = 0;
  bool first = true;  // a second already under way when the span began
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    if (XPending(dpy) == 0) {
      pollfd readable{ConnectionNumber(dpy), POLLIN, 0};
      poll(&readable, 1, 50);
      continue;
    }
    XEvent event;
    XNextEvent(dpy, &event);
    if (event.type != eventBase + XDamageNotify) continue;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (!area.meets(reinterpret_cast<const XDamageNotifyEvent&>(event).area)) continue;
    if (now.tv_sec == counted) continue;
    counted = now.tv_sec;
    if (!std::exchange(first, false)) ms.push_back(static_cast<double>(now.tv_nsec) / 1e6);
  }
  XDamageDestroy(dpy, damage);
  XSync(dpy, False);
  return ms;
}

// A difference with its sign.
std::string difference(double ms) { return (ms < 0 ? "−" : "+") + fixed(std::abs(ms), 2); }

// The numbers a program printed, one a line.
std::vector<double> samples(const std::string& text) {
  std::vector<double> v;
  std::istringstream lines(text);
  double x = 0;
  while (lines >> x) v.push_back(x);
  return v;
}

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

namespace {

// On the screen, beside xclock.
void screenLatency(ResultsTable& table) {
  const std::string screenMedian =
      "latency after the second boundary, on the screen (vs xclock -update 1), median";
  const std::string screenP99 =
      "latency after the second boundary, on the screen (vs xclock -update 1), 99th percentile";
  // Each on an X server of its own, both running throughout, measured in turns: both see the
  // same noise, and neither measurement disturbs the other's server.
  XServer clockX;
  XServer xclockX;
  ClockProcess clock(clockX, {.env = {"TZ=UTC"}});
  ClockProcess xclock(xclockX, {.args = {"-update", "1"}, .program = "xclock"});
  const auto clockWindow = waitForWindow(clockX.connection(), kCaption);
  const auto xclockWindow = waitForWindow(xclockX.connection(), "xclock");
  if (!clockWindow || !xclockWindow) {
    const std::string why = std::string(clockWindow ? "xclock" : "the clock") + " showed no window";
    table.fail(screenMedian, why, "≤ 1.00 ×");
    table.fail(screenP99, why, "≤ 1.00 ×");
  } else {
    usleepFor(1500ms);
    const auto [ox, oy] = clientOrigin(clockX.connection(), *clockWindow);
    const ScreenArea strip{ox, oy + kStripTop, kFaceWidth, kFaceHeight - kStripTop};
    std::vector<double> clockMs, xclockMs;
    for (int round = 0; round < kLatencyRounds; ++round) {
      for (double ms : damageLatencies(clockX.connection(), strip, kLatencyRound)) {
        clockMs.push_back(ms);
      }
      for (double ms : damageLatencies(xclockX.connection(), {}, kLatencyRound)) {
        xclockMs.push_back(ms);
      }
    }
    const auto enough = [](const std::vector<double>& v) {
      return v.size() >= static_cast<std::size_t>(kLatencyRounds * kLatencyRound.count() / 2);
    };
    if (!enough(clockMs) || !enough(xclockMs)) {
      const std::string why = std::to_string(clockMs.size()) + " new seconds seen of the clock, " +
                              std::to_string(xclockMs.size()) + " of xclock";
      table.fail(screenMedian, why, "≤ 1.00 ×");
      table.fail(screenP99, why, "≤ 1.00 ×");
    } else {
      table.add(screenMedian, percentile(clockMs, 0.5), percentile(xclockMs, 0.5), "ms", 1.0);
      table.add(screenP99 + " (" + std::to_string(clockMs.size()) + " s)",
                percentile(clockMs, 0.99), percentile(xclockMs, 0.99), "ms", 1.0);
    }
  }
}

// In the program, when the new square is painted, beside what a bare timer on the wall clock
// wakes: the part of the latency that is the kernel's and this machine's, not the clock's.
void programLatency(ResultsTable& table) {
  const std::string programFigure =
      "latency to the new square's paint, in the program (vs a bare second timer): median / 99th "
      "percentile";
  const std::string programBudget = "within " + fixed(kFloorMargin, 1) + " ms of the floor";
  // The two run over the same seconds, so that each second's noise meets both.
  XServer driverX;
  std::vector<double> paintMs, floorMs;
  const std::string seconds = std::to_string(kProgramLatency.count());
  const std::string both =
      output("f=$(mktemp) && { " TARVELLO_SECOND_TIMER_FLOOR " " + seconds +
             " > \"$f\" & } && DISPLAY=" + driverX.display() +
             " QT_QPA_PLATFORM=xcb " TARVELLO_TICK_DRIVER " latency " + seconds +
             " 2>/dev/null; wait; echo floor; cat \"$f\"; rm -f \"$f\"");
  const std::size_t split = both.find("floor\n");
  if (split != std::string::npos) {
    paintMs = samples(both.substr(0, split));
    floorMs = samples(both.substr(split + 6));
  }
  if (paintMs.size() < static_cast<std::size_t>(kLatencyRounds) || floorMs.empty()) {
    table.fail(programFigure,
               std::to_string(paintMs.size()) + " paints of a new square, " +
                   std::to_string(floorMs.size()) + " wakeups of the bare timer",
               programBudget);
    return;
  }
  const double median = percentile(paintMs, 0.5);
  const double p99 = percentile(paintMs, 0.99);
  const double floorMedian = percentile(floorMs, 0.5);
  const double floorP99 = percentile(floorMs, 0.99);
  table.addRow({programFigure, fixed(median, 2) + " / " + fixed(p99, 2) + " ms",
                fixed(floorMedian, 2) + " / " + fixed(floorP99, 2) + " ms",
                difference(median - floorMedian) + " / " + difference(p99 - floorP99) + " ms",
                programBudget,
                median - floorMedian <= kFloorMargin && p99 - floorP99 <= kFloorMargin, ""});
  std::cerr << "  " << programFigure << ": " << table.last().clock << " vs "
            << table.last().reference << "\n";
}

}  // namespace

void latency(ResultsTable& table) {
  std::cerr << "Latency after each second, the clock beside xclock and beside a bare timer, "
            << kLatencyRounds << " interleaved rounds of " << kLatencyRound.count() << " s\n";
  screenLatency(table);
  // Only once the screen's servers and programs have ended: they wake at the same instants and
  // would be noise of the bench's own.
  programLatency(table);
}

void endurance(ResultsTable& table) {
  std::cerr << "Endurance: two days compressed 1440 ×\n";
  for (const auto& [name, start] : {std::pair{"day into summer time", "2026-03-28 12:00:00"},
                                    std::pair{"day out of summer time", "2026-10-24 12:00:00"}}) {
    // On a quiet machine the face follows within a couple of real milliseconds: at 1440 × that
    // is the few simulated seconds the row gives.
    const EnduranceReport r = runEndurance({start, "Europe/Berlin", 1440, 60s, 500ms, 10s, 2ms});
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
