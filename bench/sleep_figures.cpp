// Out of sight: the clock's wakeups minimised, on another desktop and started minimised, and
// how soon it draws once shown again, each beside xclock in the same state.
#include <X11/Xlib.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "figures.h"
#include "tool_runners.h"
#include "visibility.h"
#include "x_session.h"

namespace bench {
namespace {

using namespace harness;
using namespace std::chrono_literals;

// Puts the clock and xclock into the same hidden state, each on its own X server, and measures two
// things: how often they wake while hidden, and how soon they draw once shown again. Wakeups are
// the difference between two readings of each process around one shared sleep. The first frame is
// timed over several rounds of minimising and restoring, one program after the other. A step that
// fails adds a failed row and ends that figure only, so the remaining ones are still measured.
constexpr auto kAsleepFor = 30s;
constexpr std::size_t kReappearances = 5;
// What a user takes for at once: one frame of a 50 Hz screen.
constexpr double kFirstFrameBudgetMs = 20;

// A program on an X server with openbox of its own, its window found.
struct Shown {
  // The order of these members matters: the program is started on `x`, so the server must be built
  // first, and as members are destroyed in reverse, the program goes before its server.
  XServer x{true};
  ClockProcess program;
  std::optional<Window> window;
  Shown(ClockProcess::Options options, const std::string& title, OutOfSight where)
      : program(x, std::move(options)) {
    if (where == OutOfSight::StartedMinimised) {
      // Polled by title until found; if the time runs out `window` stays empty, so callers test it
      // before use.
      eventually([&] { return (window = findWindow(x.connection(), title)).has_value(); }, 10s);
    } else {
      window = waitForWindow(x.connection(), title);
    }
  }
};

ClockProcess::Options clockOptions(OutOfSight where) {
  ClockProcess::Options o{.env = {"TZ=UTC"}};
  if (where == OutOfSight::StartedMinimised) o.args = {"-iconic"};
  return o;
}

ClockProcess::Options xclockOptions(OutOfSight where) {
  ClockProcess::Options o{.args = {"-update", "1"}, .program = "xclock"};
  // Appended, not assigned as for the clock, because replacing the list would drop "-update 1".
  if (where == OutOfSight::StartedMinimised) o.args.emplace_back("-iconic");
  return o;
}

// Both out of sight over the same seconds: their wakeups, all threads.
void wakeupsOutOfSight(ResultsTable& table, OutOfSight where) {
  const std::string figure = "wakeups out of sight, " + name(where) + " (xclock -update 1 so too)";
  const std::string budget = "0 in " + std::to_string(kAsleepFor.count()) + " s";
  Shown clock(clockOptions(where), kCaption, where);
  Shown xclock(xclockOptions(where), "xclock", where);
  // Both must be hidden before either is counted, or the two figures would not describe the same
  // state.
  for (Shown* s : {&clock, &xclock}) {
    if (!s->window || !putOutOfSight(s->x.connection(), *s->window, where)) {
      table.fail(figure,
                 std::string(s == &clock ? "the clock" : "xclock") + " was not put " + name(where),
                 budget);
      return;
    }
  }
  usleepFor(1s);  // what the window manager's change brings is handled
  // Both are read before the one sleep and again after it in the same order, so the two spans
  // cover nearly the same time.
  const auto clockBefore = voluntarySwitches(clock.program.pid());
  const auto xclockBefore = voluntarySwitches(xclock.program.pid());
  usleepFor(kAsleepFor);
  const long clockWoke = wakeupsSince(clockBefore, clock.program.pid());
  const long xclockWoke = wakeupsSince(xclockBefore, xclock.program.pid());
  // Tested after the wait, because a program that ended meanwhile would make no wakeups and could
  // pass a budget of zero.
  if (clockBefore.empty() || xclockBefore.empty() || !clock.program.running() ||
      !xclock.program.running()) {
    table.fail(figure, "a program ended, or /proc could not say", budget);
    return;
  }
  // The rate, then the raw count: 15 wakeups in 30 s give "0.50 /s (15)".
  const auto perSecond = [](long n) {
    return fixed(static_cast<double>(n) / static_cast<double>(kAsleepFor.count()), 2) + " /s (" +
           std::to_string(n) + ")";
  };
  // The clock's count alone decides, and a single wakeup fails it; xclock's figure is there for
  // comparison.
  table.addRow({figure, perSecond(clockWoke), perSecond(xclockWoke), "", budget + " (absolute)",
                clockWoke == 0, ""});
  std::cerr << "  " << figure << ": " << table.last().clock << " vs " << table.last().reference
            << "\n";
}

// Minimised and shown again, several times: from the server exposing the window to its first
// drawing, and (the clock) whether that frame is the time.
struct FirstFrames {
  // One entry a round. When `failure` is set the rounds stopped early, so these may be fewer than
  // kReappearances.
  std::vector<double> ms;
  int wrongFaces = 0;
  std::string failure;
};

// Each round hides the window, waits, brings it back under watch and keeps the delay of the first
// drawing after exposure. Any round that can't be carried out ends the series with a reason,
// whereas a wrong face is only counted and the rounds go on.
FirstFrames firstFramesBack(ClockProcess::Options options, const std::string& title,
                            bool readsFace) {
  FirstFrames out;
  Shown s(std::move(options), title, OutOfSight::Minimised);
  Display* dpy = s.x.connection();
  if (!s.window) {
    out.failure = "no window \"" + title + "\"";
    return out;
  }
  usleepFor(1500ms);
  for (std::size_t round = 0; round < kReappearances; ++round) {
    if (!putOutOfSight(dpy, *s.window, OutOfSight::Minimised)) {
      out.failure = "\"" + title + "\" was not minimised";
      return out;
    }
    usleepFor(1300ms);  // a new second at least: the face out of date
    // Taken before the window is shown, as the earliest second its face may rightly display. The
    // window has been hidden for over a second by now, so a face left from before would show an
    // earlier one.
    const std::time_t before = wallSecond();
    const Reappearance back = watchReappearance(
        dpy, *s.window, [&] { bringBack(dpy, *s.window, OutOfSight::Minimised); }, 30ms);
    if (!back.exposed || back.drawings.empty()) {
      out.failure = "\"" + title + "\" drew nothing once shown again";
      return out;
    }
    out.ms.push_back(back.drawings.front().msAfterExposed);
    if (readsFace) {
      FaceReading face = readFace(dpy, *s.window);
      // Cleared so that the state of the dots has no part in the comparison.
      face.dot1 = face.dot2 = false;
      bool right = false;
      // The second may change between showing the window and reading it, so any second from
      // `before` up to now is accepted: with `before` at 100 and the check ending in 101, faces
      // for 100 and 101 both pass.
      for (std::time_t t = before; t <= wallSecond(); ++t) {
        right = right || face == expectedFace(t, "UTC");
      }
      if (!right) ++out.wrongFaces;
    }
    usleepFor(500ms);
  }
  return out;
}

void firstFrameBack(ResultsTable& table) {
  const std::string figure =
      "shown again: its exposure to the first frame, the time (xclock so "
      "too), median of " +
      std::to_string(kReappearances);
  const std::string budget = "≤ " + fixed(kFirstFrameBudgetMs, 0) + " ms, the time";
  // One after the other, each with a server of its own that is gone when the call returns, so the
  // two never run together.
  const FirstFrames clock = firstFramesBack(clockOptions(OutOfSight::Minimised), kCaption, true);
  const FirstFrames xclock = firstFramesBack(xclockOptions(OutOfSight::Minimised), "xclock", false);
  for (const FirstFrames* f : {&clock, &xclock}) {
    if (!f->failure.empty()) {
      table.fail(figure, f->failure, budget);
      return;
    }
  }
  const double ms = percentile(clock.ms, 0.5);
  const double xms = percentile(xclock.ms, 0.5);
  // The row shows medians and their ratio, but the verdict rests on the clock's slowest round and
  // on no wrong face: a median of 12 ms with one round of 25 ms is not met.
  table.addRow({figure,
                fixed(ms, 2) + " ms (max " + fixed(percentile(clock.ms, 1.0), 2) + "), " +
                    std::to_string(clock.wrongFaces) + " faces not the time",
                fixed(xms, 2) + " ms", fixed(ms / xms, 2), budget + " (absolute)",
                percentile(clock.ms, 1.0) <= kFirstFrameBudgetMs && clock.wrongFaces == 0, ""});
  std::cerr << "  " << figure << ": " << table.last().clock << " vs " << table.last().reference
            << "\n";
}

}  // namespace

void outOfSight(ResultsTable& table) {
  std::cerr << "Out of sight: wakeups over " << kAsleepFor.count()
            << " s beside xclock, and the first frame back\n";
  // A state that could not be reached has added its failed row and returned, so the next state and
  // the first-frame figure still run.
  for (OutOfSight where :
       {OutOfSight::Minimised, OutOfSight::OnAnotherDesktop, OutOfSight::StartedMinimised}) {
    wakeupsOutOfSight(table, where);
  }
  firstFrameBack(table);
}

}  // namespace bench
