// The real clock in a real Wayland compositor (weston, headless), with and without XWayland.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <regex>
#include <tuple>

#include "weston_session.h"
#include "x_session.h"

namespace e2e {
using namespace harness;
namespace {

const std::string kCaption = "Tarvello - created by Kestrun - v1.1";
constexpr int kMaxBorder = 16;
constexpr int kMaxTitleBar = 40;

// A face at a known time, for the parts of the window that never change.
const Capture& referenceFace() {
  static const Capture face = Capture::fromFile(TARVELLO_REFERENCE_FACE);
  return face;
}

// The face as the compositor shows it, once it is the time in UTC.
::testing::AssertionResult compositorShowsTheTime(const WestonSession& weston) {
  std::string last = "no face on the screen";
  const bool shown = eventually(
      [&] {
        const std::time_t before = wallSecond();
        const Capture screen = weston.screenshot();
        const std::time_t after = wallSecond();
        const auto origin = findFace(screen, referenceFace());
        if (!origin) return false;
        FaceReading f = readFaceAt(screen, origin->first, origin->second);
        f.dot1 = f.dot2 = false;
        std::ostringstream s;
        s << "face " << f << " at " << origin->first << "," << origin->second;
        last = s.str();
        for (std::time_t t = before; t <= after; ++t) {
          if (f == expectedFace(t, "UTC")) return true;
        }
        return false;
      },
      10s);
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << last;
}

// The face is found in a picture of the screen whatever it shows: all lit (12:59:59) covers
// the most of the lamps' frames, one hour bar and nothing else (01:00:00) the least.
TEST(FindFace, FindsTheFaceWhateverItShows) {
  if (!FakeWallClock::available()) GTEST_SKIP() << "libfaketime is not installed";
  for (const auto& [when, bars, minutes, seconds] : {std::tuple{"2026-12-18 12:59:59", 12, 59, 59},
                                                     std::tuple{"2026-12-18 01:00:00", 1, 0, 0}}) {
    FakeWallClock wall(when);
    XServer x;
    ClockProcess clock(x, {.env = wall.environment({"TZ=UTC"})});
    const auto w = waitForWindow(x.connection(), "Tarvello - created by Kestrun - v1.1");
    ASSERT_TRUE(w) << clock.errors();
    ASSERT_TRUE(eventually([&, bars = bars, minutes = minutes, seconds = seconds] {
      const FaceReading f = readFace(x.connection(), *w);
      return f.hourBars == bars && f.minutes == minutes && f.seconds == seconds;
    }));
    const Capture screen(x.connection(), 0, 0, 1280, 1024);
    const auto origin = findFace(screen, referenceFace());
    ASSERT_TRUE(origin) << "no face found at " << when;
    EXPECT_EQ(*origin, clientOrigin(x.connection(), *w)) << when;
  }
}

class Wayland : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WestonSession::available()) GTEST_SKIP() << "weston is not installed";
  }
};

// The platform is left to the clock, as in a desktop session that names none.
std::vector<std::string> sessionEnvironment(const WestonSession& weston) {
  return {"WAYLAND_DISPLAY=" + weston.waylandDisplay(), "XDG_SESSION_TYPE=wayland",
          "QT_QPA_PLATFORM=", "TZ=UTC"};
}

TEST_F(Wayland, WithXWaylandTheClockRunsOnX11AtItsPlace) {
  if (!WestonSession::xwaylandAvailable()) GTEST_SKIP() << "Xwayland is not installed";
  WestonSession weston(/*withXWayland=*/true);
  ClockProcess clock(weston.xDisplay(), {.env = sessionEnvironment(weston)});
  Display* dpy = XOpenDisplay(weston.xDisplay().c_str());
  ASSERT_NE(dpy, nullptr) << weston.log();
  const auto w = waitForWindow(dpy, kCaption, 15s);
  ASSERT_TRUE(w) << clock.errors();
  EXPECT_EQ(clientSize(dpy, *w), std::make_pair(489, 377));
  EXPECT_TRUE(compositorShowsTheTime(weston)) << clock.errors();
  // Weston's window manager frames it with its corner where the window asked to be: the client
  // area lies just inside, below the title bar.
  const auto [x, y] = clientOrigin(dpy, *w);
  EXPECT_TRUE(x >= 381 && x <= 381 + kMaxBorder && y >= 208 && y <= 208 + kMaxTitleBar)
      << "client area at " << x << "," << y;
  XCloseDisplay(dpy);
  EXPECT_EQ(clock.errors().find("qt.qpa.plugin"), std::string::npos) << clock.errors();
  EXPECT_TRUE(clock.running());
}

TEST_F(Wayland, WithoutXWaylandTheClockRunsNatively) {
  WestonSession weston(/*withXWayland=*/false);
  // The client's own log of what it says to the compositor, for its app id.
  auto env = sessionEnvironment(weston);
  env.push_back("WAYLAND_DEBUG=client");
  ClockProcess clock("", {.env = env});
  EXPECT_TRUE(compositorShowsTheTime(weston)) << clock.errors().substr(0, 2000);
  const std::string said = clock.errors();
  EXPECT_TRUE(
      std::regex_search(said, std::regex(R"(xdg_toplevel[@#]\d+\.set_app_id\("tarvello"\))")))
      << "no app id tarvello";
  EXPECT_TRUE(
      std::regex_search(said, std::regex(R"(xdg_toplevel[@#]\d+\.set_min_size\(489, 377\))")));
  EXPECT_TRUE(
      std::regex_search(said, std::regex(R"(xdg_toplevel[@#]\d+\.set_max_size\(489, 377\))")))
      << "the window must not be resizable";
  ::kill(clock.pid(), SIGTERM);
  const auto status = clock.waitExit(5s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

}  // namespace
}  // namespace e2e
