// The real program out of sight (minimised, on another desktop, started minimised): it sleeps,
// and shown again its first frame is the time and its dots are in their timers' phase.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <algorithm>
#include <sstream>
#include <thread>

#include "visibility.h"
#include "x_session.h"

namespace e2e {
using namespace harness;
namespace {

const std::string kCaption = "Tarvello - created by Kestrun - v1.1";

// A drawing after the first frame that mends it: of lamps, not the dots (the blink goes on),
// and not a piece of a repaint of the whole window (which reaches the window's side; no lamp
// does).
bool mendsTheFace(const Drawing& d) {
  constexpr int kWindowWidth = 489;
  const bool dots = d.x >= 176 && d.y >= 160 && d.x + d.width <= 193 && d.y + d.height <= 209;
  const bool wholeWindow = d.x == 0 || d.x + d.width == kWindowWidth;
  return !dots && !wholeWindow;
}

std::string describe(const std::vector<Drawing>& drawings) {
  std::ostringstream s;
  for (const Drawing& d : drawings) {
    s << d.width << "x" << d.height << "+" << d.x << "+" << d.y << " at " << d.msAfterExposed
      << " ms; ";
  }
  return s.str();
}

class Asleep : public ::testing::TestWithParam<OutOfSight> {};

// A stopped wall clock, set to a new hour while the window is away: any drawing of the hours,
// minutes or seconds after the first frame would be that frame's mending.
TEST_P(Asleep, WakesNoThreadAndItsFirstFrameBackIsTheTime) {
  if (!FakeWallClock::available()) GTEST_SKIP() << "libfaketime is not installed";
  const OutOfSight where = GetParam();
  FakeWallClock wall("2026-12-19 12:59:58");
  XServer x(true);
  Display* dpy = x.connection();
  std::vector<std::string> args;
  if (where == OutOfSight::StartedMinimised) args.emplace_back("-iconic");
  ClockProcess clock(x, {.env = wall.environment({"TZ=UTC"}), .args = args});
  std::optional<Window> w;
  if (where == OutOfSight::StartedMinimised) {
    ASSERT_TRUE(eventually([&] { return (w = findWindow(dpy, kCaption)).has_value(); }, 10s))
        << clock.errors();
  } else {
    w = waitForWindow(dpy, kCaption);
    ASSERT_TRUE(w) << clock.errors();
    ASSERT_TRUE(eventually(
        [&] {
          return readFace(dpy, *w) == FaceReading{12, 59, 58};
        },
        3s))
        << readFace(dpy, *w);
  }
  ASSERT_TRUE(putOutOfSight(dpy, *w, where));

  usleepFor(1s);  // what the window manager's change brings is handled
  const auto before = voluntarySwitches(clock.pid());
  usleepFor(10s);
  const long woke = wakeupsSince(before, clock.pid());
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(woke, 0) << "wakeups in 10 s out of sight";
  ASSERT_TRUE(clock.running()) << clock.errors();

  wall.set("2026-12-19 14:03:07");
  const Reappearance back = watchReappearance(
      dpy, *w, [&] { bringBack(dpy, *w, where); }, 700ms);
  ASSERT_TRUE(back.exposed);
  ASSERT_FALSE(back.drawings.empty()) << "nothing drawn once exposed";
  const auto mended = std::find_if(back.drawings.begin(), back.drawings.end(), mendsTheFace);
  EXPECT_EQ(mended, back.drawings.end())
      << "the first frame was mended: " << describe(back.drawings);
  FaceReading face = readFace(dpy, *w);
  face.dot1 = face.dot2 = false;
  EXPECT_EQ(face, (FaceReading{2, 3, 7}));
}

INSTANTIATE_TEST_SUITE_P(OutOfSight, Asleep,
                         ::testing::Values(OutOfSight::Minimised, OutOfSight::OnAnotherDesktop,
                                           OutOfSight::StartedMinimised),
                         [](const auto& info) { return name(info.param); });

constexpr std::chrono::milliseconds kHalf{500};

// Whether the first dot is lit, read from the screen.
bool dotLit(Display* dpy, std::pair<int, int> origin) {
  return Capture(dpy, origin.first + 176 + 8, origin.second + 160 + 8, 1, 1)
             .at(origin.first + 176 + 8, origin.second + 160 + 8) == 0xFF0000;
}

// Each half of the blink a whole period from the one before, whether or not anyone saw them:
// back after two halves and more, the dots are in the half the timers reached, which ends when
// its period does (a wake that only lets the timers run on flips them at once).
TEST(AsleepBlink, BackAfterTwoHalvesAndMoreTheDotsAreInTheTimersPhase) {
  using namespace std::chrono;
  XServer x(true);
  Display* dpy = x.connection();
  ClockProcess clock(x, {.env = {"TZ=UTC"}});
  const auto w = waitForWindow(dpy, kCaption);
  ASSERT_TRUE(w) << clock.errors();
  usleepFor(1500ms);  // past the first pair
  const auto origin = clientOrigin(dpy, *w);
  const bool was = dotLit(dpy, origin);
  const auto looking = steady_clock::now();
  while (dotLit(dpy, origin) == was) {
    ASSERT_LT(steady_clock::now() - looking, 1s) << "the dots do not blink";
    usleepFor(1ms);
  }
  const auto flipped = steady_clock::now();
  usleepFor(100ms);
  ASSERT_TRUE(putOutOfSight(dpy, *w, OutOfSight::Minimised));
  std::this_thread::sleep_until(flipped + 1300ms);
  // Long enough for the first frame back on a busy machine.
  const Reappearance back = watchReappearance(
      dpy, *w, [&] { bringBack(dpy, *w, OutOfSight::Minimised); }, 300ms);
  ASSERT_TRUE(back.exposed);
  ASSERT_FALSE(back.drawings.empty()) << "nothing drawn once exposed";
  // Halves begun since the flip, by when the dots are read back (the window manager's animation
  // first): far enough from the next that a few milliseconds of delivery delays cannot matter.
  const auto shown = steady_clock::now();
  const bool lit = dotLit(dpy, clientOrigin(dpy, *w));
  const auto since = duration_cast<milliseconds>(shown - flipped);
  const auto intoHalf = since % kHalf;
  ASSERT_TRUE(intoHalf > 100ms && intoHalf < kHalf - 100ms)
      << "back " << since.count() << " ms after a flip: too near the next to tell";
  const bool otherHalf = (since / kHalf) % 2 == 1;
  EXPECT_EQ(lit, otherHalf ? was : !was)
      << "back " << since.count() << " ms after the dots went " << (was ? "dark" : "lit");
  // And the half ends when its timer's period does, not a period after the wake (some 150 ms
  // and more here, after the window manager's animation); reading the screen on a busy machine
  // takes tens of milliseconds.
  while (dotLit(dpy, origin) == lit) {
    ASSERT_LT(steady_clock::now() - shown, 1s) << "the dots stopped blinking";
    usleepFor(1ms);
  }
  const auto ended = duration_cast<milliseconds>(steady_clock::now() - flipped);
  EXPECT_NEAR(static_cast<double>(ended.count()),
              static_cast<double>(((since / kHalf) + 1) * kHalf.count()), 100)
      << "the half back ended " << ended.count() << " ms after the flip";
}

}  // namespace
}  // namespace e2e
