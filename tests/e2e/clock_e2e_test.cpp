// gtest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "x_session.h"

namespace e2e {
using namespace harness;
namespace {

const std::string kCaption = "Tarvello - created by Kestrun - v1.1";

std::string locpath() {
  const char* dir = std::getenv("TARVELLO_TEST_LOCPATH");
  return dir != nullptr ? dir : "";
}

// The clock draws a new second a little after it begins, later on a busy machine: a face that
// still shows the second before, this soon after it ended, is not behind.
constexpr auto kDrawingAllowance = 250ms;

// The wall clock's second `ago` before now.
std::time_t wallSecondAgo(std::chrono::milliseconds ago) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::time_t>(std::floor(static_cast<double>(now.tv_sec) +
                                             static_cast<double>(now.tv_nsec) / 1e9 -
                                             std::chrono::duration<double>(ago).count()));
}

// The face equals the time of one of the instants around the reading.
::testing::AssertionResult showsTimeIn(Display* dpy, Window w, const std::string& tz) {
  const std::time_t before = wallSecondAgo(kDrawingAllowance);
  FaceReading face;
  try {
    face = readFace(dpy, w);
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << e.what();  // not on the screen (yet)
  }
  const std::time_t after = wallSecond();
  FaceReading f = face;
  f.dot1 = f.dot2 = false;
  if (!face.consistent) return ::testing::AssertionFailure() << "face " << face;
  for (std::time_t t = before; t <= after; ++t) {
    if (f == expectedFace(t, tz)) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "face " << face << ", clock " << expectedFace(before, tz);
}

struct LocaleZone {
  const char* name;
  const char* locale;
  const char* tz;
};

void PrintTo(const LocaleZone& c, std::ostream* os) { *os << c.name; }

class FaceFollowsTheClock : public ::testing::TestWithParam<LocaleZone> {};

TEST_P(FaceFollowsTheClock, ForTheLocaleAndZone) {
  XServer x;
  ClockProcess clock(x, {.env = {std::string("LC_ALL=") + GetParam().locale,
                                 std::string("TZ=") + GetParam().tz, "LOCPATH=" + locpath()}});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  ASSERT_TRUE(eventually([&] { return showsTimeIn(x.connection(), *w, GetParam().tz); }, 3s))
      << showsTimeIn(x.connection(), *w, GetParam().tz).message();
  // And keeps following it.
  usleepFor(1300ms);
  EXPECT_TRUE(showsTimeIn(x.connection(), *w, GetParam().tz));
  EXPECT_EQ(clock.errors().find("tarvello:"), std::string::npos) << clock.errors();
}

INSTANTIATE_TEST_SUITE_P(
    Locales, FaceFollowsTheClock,
    ::testing::Values(LocaleZone{"h24_de_Berlin", "de_DE.UTF-8", "Europe/Berlin"},
                      LocaleZone{"h12_after_en_NewYork", "en_US.UTF-8", "America/New_York"},
                      LocaleZone{"h12_before_Tokyo", "en_PF.UTF-8", "Asia/Tokyo"},
                      LocaleZone{"dot_separator_fi_Kolkata", "fi_FI.UTF-8", "Asia/Kolkata"},
                      LocaleZone{"unknown_locale_UTC", "xx_XX.UTF-8", "UTC"}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuietCase {
  const char* name;
  const char* setting;
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class QuietStart : public ::testing::TestWithParam<QuietCase> {};

// Nothing on stderr from a start, a run and an end, whatever the locale's character set.
TEST_P(QuietStart, WritesNothingToStderr) {
  XServer x;
  ClockProcess clock(x, {.env = {GetParam().setting, "LOCPATH=" + locpath()}});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  usleepFor(1200ms);
  ::kill(clock.pid(), SIGTERM);
  const auto status = clock.waitExit(5s);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(clock.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Locales, QuietStart,
                         ::testing::Values(QuietCase{"LangC", "LANG=C"},
                                           QuietCase{"LcAllC", "LC_ALL=C"},
                                           QuietCase{"Latin1", "LANG=de_DE.ISO-8859-1"},
                                           QuietCase{"Unknown", "LC_ALL=xx_XX.UTF-8"},
                                           QuietCase{"Utf8", "LANG=en_US.UTF-8"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Window, StandsAt381x208WithItsCaptionAndSize) {
  XServer x;
  ClockProcess clock(x, {});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  EXPECT_EQ(clientOrigin(x.connection(), *w), std::make_pair(381, 208));
  EXPECT_EQ(clientSize(x.connection(), *w), std::make_pair(489, 377));
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(x.connection(), *w, &hint), 0);
  EXPECT_STREQ(hint.res_name, "tarvello");
  EXPECT_STREQ(hint.res_class, "tarvello");
  XFree(hint.res_name);
  XFree(hint.res_class);
}

TEST(Window, UnderAWindowManagerItsFrameStandsAt381x208) {
  XServer x(/*withWindowManager=*/true);
  ClockProcess clock(x, {});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  std::vector<long> extents;
  ASSERT_TRUE(eventually([&] {
    extents = cardinals(x.connection(), *w, "_NET_FRAME_EXTENTS");
    return extents.size() == 4;
  }));
  ASSERT_TRUE(eventually(
      [&] {
        const auto [cx, cy] = clientOrigin(x.connection(), *w);
        return cx - extents[0] == 381 && cy - extents[2] == 208;
      },
      2s))
      << clientOrigin(x.connection(), *w).first << "," << clientOrigin(x.connection(), *w).second;
}

TEST(Blink, DotsAreLitAboutHalfOfEachSecondAndAlwaysTogether) {
  XServer x;
  ClockProcess clock(x, {});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  usleepFor(600ms);  // past the first pair of blink ticks
  int lit = 0, samples = 0;
  const auto [ox, oy] = clientOrigin(x.connection(), *w);
  const auto end = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < end) {
    const Capture c(x.connection(), ox + 176, oy + 160, 17, 49);
    const bool dot1 = c.at(ox + 184, oy + 168) == 0xFF0000;
    const bool dot2 = c.at(ox + 184, oy + 200) == 0xFF0000;
    ASSERT_EQ(dot1, dot2) << "sample " << samples;
    lit += dot1;
    ++samples;
    usleepFor(7ms);
  }
  ASSERT_GT(samples, 100);
  EXPECT_GT(lit, samples * 35 / 100);
  EXPECT_LT(lit, samples * 65 / 100);
}

Atom atom(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

struct CloseCase {
  const char* name;
  bool windowManager;
  std::chrono::milliseconds after;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class Closing : public ::testing::TestWithParam<CloseCase> {};

TEST_P(Closing, EndsTheProgramWithStatusZero) {
  XServer x(GetParam().windowManager);
  ClockProcess clock(x, {});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  usleepFor(GetParam().after);
  Display* dpy = x.connection();
  if (GetParam().windowManager) {
    // As the close button or Alt+F4 do: ask the window manager.
    sendClientMessage(dpy, x.root(), *w, "_NET_CLOSE_WINDOW", {CurrentTime, 2}, true);
  } else {
    sendClientMessage(dpy, *w, *w, "WM_PROTOCOLS",
                      {static_cast<long>(atom(dpy, "WM_DELETE_WINDOW")), CurrentTime}, false);
  }
  const auto status = clock.waitExit(3s);
  ASSERT_TRUE(status) << "still running";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0) << clock.errors();
}

INSTANTIATE_TEST_SUITE_P(Ways, Closing,
                         ::testing::Values(CloseCase{"ByTheWindowManager", true, 1500ms},
                                           CloseCase{"ByAnyClientAtOnce", false, 0ms},
                                           CloseCase{"ByAnyClientLater", false, 1200ms}),
                         [](const auto& info) { return std::string(info.param.name); });

class Signals : public ::testing::TestWithParam<int> {};

TEST_P(Signals, EndTheProgramCleanly) {
  XServer x;
  ClockProcess clock(x, {});
  ASSERT_TRUE(waitForWindow(x.connection(), kCaption)) << clock.errors();
  ::kill(clock.pid(), GetParam());
  const auto status = clock.waitExit(3s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, Signals, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

struct NoDisplay {
  const char* name;
  std::vector<std::string> env;
  const char* message;
};

void PrintTo(const NoDisplay& c, std::ostream* os) { *os << c.name; }

class Failures : public ::testing::TestWithParam<NoDisplay> {};

// Whichever platform is asked for, or none: the message names what was looked at.
TEST_P(Failures, NoDisplayGivesStatusOneAndAMessage) {
  XServer x;
  ClockProcess clock(x, {.env = GetParam().env});
  const auto status = clock.waitExit(10s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited) << "signal " << status->code;
  EXPECT_EQ(status->code, 1);
  EXPECT_NE(clock.errors().find(GetParam().message), std::string::npos) << clock.errors();
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, Failures,
    ::testing::Values(
        NoDisplay{"AnXDisplayThatIsNotThere",
                  {"DISPLAY=:31999", "WAYLAND_DISPLAY="},
                  "tarvello: cannot start: no display could be opened (DISPLAY=:31999, "
                  "WAYLAND_DISPLAY=)"},
        NoDisplay{"NeitherDisplayChosenByTheClock",
                  {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="},
                  "tarvello: cannot start: no display could be opened (DISPLAY=, "
                  "WAYLAND_DISPLAY=)"},
        NoDisplay{"AWaylandDisplayThatIsNotThere",
                  {"DISPLAY=", "WAYLAND_DISPLAY=tarvello-none", "QT_QPA_PLATFORM="},
                  "tarvello: cannot start: no display could be opened (DISPLAY=, "
                  "WAYLAND_DISPLAY=tarvello-none)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Informative {
  const char* name;
  std::vector<std::string> args;
  const char* output;
};

void PrintTo(const Informative& c, std::ostream* os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<Informative> {};

// Answered without a display, and the clock never starts.
TEST_P(CommandLine, PrintsAndEndsWithZero) {
  XServer x;
  ClockProcess clock(x, {.env = {"DISPLAY=", "WAYLAND_DISPLAY="}, .args = GetParam().args});
  const auto status = clock.waitExit(10s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0) << clock.errors();
  EXPECT_EQ(clock.output().rfind(GetParam().output, 0), 0U) << clock.output();
  EXPECT_EQ(clock.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(Informative{"Help", {"--help"}, "Usage: tarvello [-iconic]\n"},
                      Informative{"ShortHelp", {"-h"}, "Usage: tarvello [-iconic]\n"},
                      Informative{"Version", {"--version"}, "tarvello 1.1\n"},
                      Informative{"HelpAmongOthers", {"-iconic", "--junk", "--help"}, "Usage:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Failures, ALostXConnectionEndsWithStatusOneAndAMessage) {
  auto x = std::make_unique<XServer>();
  ClockProcess clock(*x, {});
  ASSERT_TRUE(waitForWindow(x->connection(), kCaption)) << clock.errors();
  x->kill();
  const auto status = clock.waitExit(5s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited) << "signal " << status->code;
  EXPECT_EQ(status->code, 1);
  EXPECT_FALSE(clock.errors().empty());
}

std::optional<long> wmState(Display* dpy, Window w) {
  const auto state = cardinals(dpy, w, "WM_STATE");
  return state.empty() ? std::nullopt : std::optional<long>(state[0]);
}

// Wakeups between two readings of a process's threads: a thread that ended took a wakeup to end,
// and its count leaving the sum must not hide the others'.
TEST(Harness, WakeupsBetweenTwoReadingsCountEachThreadByItself) {
  struct Case {
    const char* what;
    std::vector<ThreadSwitches> before;
    std::vector<ThreadSwitches> after;
    long wakeups;
  };
  const std::vector<Case> cases{
      {"each its own", {{1, "main", 10}, {2, "io", 5}}, {{1, "main", 13}, {2, "io", 5}}, 3},
      {"one started", {{1, "main", 10}}, {{1, "main", 10}, {3, "pool", 4}}, 4},
      {"one ended", {{1, "main", 10}, {4, "pool", 16}}, {{1, "main", 10}}, 1},
      {"one ended, one woke", {{1, "main", 10}, {4, "pool", 16}}, {{1, "main", 12}}, 3},
      {"one renamed itself", {{1, "tarvello", 10}}, {{1, "worker", 11}}, 1},
  };
  for (const Case& c : cases) {
    long n = 0;
    for (const ThreadSwitches& t : wakeupsBetween(c.before, c.after)) n += t.switches;
    EXPECT_EQ(n, c.wakeups) << c.what;
  }
}

// A thread that ends wakes to end, whether the window is seen or not: once its face is up, the
// clock keeps the threads it has. Qt's thread pools end a thread idle for 30 s.
TEST(Threads, NoneStartsOrEndsOnceTheFaceIsUp) {
  XServer x;
  ClockProcess clock(x, {.env = {"TZ=UTC"}});
  ASSERT_TRUE(waitForWindow(x.connection(), kCaption)) << clock.errors();
  usleepFor(1s);
  const auto names = [](const std::vector<ThreadSwitches>& threads) {
    std::set<std::string> named;
    for (const ThreadSwitches& t : threads) named.insert(t.name + " " + std::to_string(t.tid));
    return named;
  };
  const auto before = names(voluntarySwitches(clock.pid()));
  usleepFor(32s);
  const auto after = names(voluntarySwitches(clock.pid()));
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(after, before);
  EXPECT_TRUE(clock.running()) << clock.errors();
}

// A test that crashes runs no destructor: what it started must not outlive it all the same.
TEST(Harness, WhatACrashedTestStartedEndsWithIt) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    const pid_t started = spawn({"sleep", "60"}, baseEnvironment());
    (void)!write(pipeFds[1], &started, sizeof started);
    usleepFor(300ms);  // the program runs by now
    _exit(1);          // no destructor, no stop()
  }
  close(pipeFds[1]);
  pid_t started = -1;
  ASSERT_EQ(read(pipeFds[0], &started, sizeof started), static_cast<ssize_t>(sizeof started));
  close(pipeFds[0]);
  waitpid(test, nullptr, 0);
  // Ended with its parent: gone, or a zombie until whoever adopted it reaps it.
  const auto ended = [&] {
    const std::string stat = fileText("/proc/" + std::to_string(started) + "/stat");
    const std::size_t name = stat.rfind(')');
    return stat.empty() || (name != std::string::npos && stat.compare(name + 2, 1, "Z") == 0);
  };
  EXPECT_TRUE(eventually(ended, 2s)) << "pid " << started;
  if (kill(started, 0) == 0) kill(started, SIGKILL);
}

TEST(Minimise, ClockKeepsRunningAndIsCurrentWhenRestored) {
  XServer x(true);
  ClockProcess clock(x, {.env = {"TZ=UTC"}});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  Display* dpy = x.connection();
  XIconifyWindow(dpy, *w, DefaultScreen(dpy));
  XFlush(dpy);
  ASSERT_TRUE(eventually([&] { return wmState(dpy, *w) == IconicState; }));
  usleepFor(2s);
  EXPECT_TRUE(clock.running());
  sendClientMessage(dpy, x.root(), *w, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0}, true);
  ASSERT_TRUE(eventually([&] { return wmState(dpy, *w) == NormalState; }));
  EXPECT_TRUE(eventually([&] { return showsTimeIn(dpy, *w, "UTC"); }, 1s));
}

TEST(Minimise, TheIconicArgumentStartsItMinimised) {
  XServer x(true);
  ClockProcess clock(x, {.args = {"-iconic"}});
  Display* dpy = x.connection();
  std::optional<Window> w;
  ASSERT_TRUE(eventually([&] { return (w = findWindow(dpy, kCaption)).has_value(); }, 10s))
      << clock.errors();
  EXPECT_TRUE(eventually([&] { return wmState(dpy, *w) == IconicState; }, 10s))
      << "WM_STATE " << wmState(dpy, *w).value_or(-1) << " " << clock.errors();
  XWindowAttributes a{};
  XGetWindowAttributes(dpy, *w, &a);
  EXPECT_NE(a.map_state, IsViewable);
  EXPECT_TRUE(clock.running());
}

TEST(WallClock, StopAndContinueShowsTheCurrentTimeAtOnce) {
  XServer x;
  ClockProcess clock(x, {.env = {"TZ=UTC"}});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  ASSERT_TRUE(eventually([&] { return showsTimeIn(x.connection(), *w, "UTC"); }, 3s));
  EXPECT_TRUE(holdsWallClockTimer(clock.pid()));
  ::kill(clock.pid(), SIGSTOP);
  usleepFor(2500ms);
  ::kill(clock.pid(), SIGCONT);
  EXPECT_TRUE(eventually([&] { return showsTimeIn(x.connection(), *w, "UTC"); }, 300ms));
}

// A wall clock that stands still (libfaketime's "2026-12-19 10:47:23", as testers use it) shows
// its time and costs what a resting clock costs: no spinning on a second that never comes.
TEST(WallClock, StandingStillItShowsItsTimeWithoutSpinning) {
  if (!FakeWallClock::available()) GTEST_SKIP() << "libfaketime is not installed";
  FakeWallClock wall("2026-12-19 10:47:23");
  XServer x;
  ClockProcess clock(x, {.env = wall.environment({"TZ=UTC"})});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  EXPECT_TRUE(eventually([&] {
    const FaceReading f = readFace(x.connection(), *w);
    return f.hourBars == 10 && f.minutes == 47 && f.seconds == 23;
  })) << readFace(x.connection(), *w);
  const long cpuBefore = cpuMs(clock.pid());
  const auto wakeupsBefore = voluntarySwitches(clock.pid());
  usleepFor(5s);
  const long cpu = cpuMs(clock.pid()) - cpuBefore;
  const long woke = wakeupsSince(wakeupsBefore, clock.pid());
  ASSERT_GE(cpuBefore, 0);
  // The blink's two halves and a few looks at the clock a second; a spinning clock wakes
  // thousands of times and takes a whole CPU.
  EXPECT_LE(woke, 5 * 10) << "wakeups in 5 s";
  EXPECT_LT(cpu, 5 * 20) << "ms of CPU in 5 s";
  EXPECT_TRUE(clock.running()) << clock.errors();
}

// A faked clock's steps reach no kernel timer: the tick at the next whole second shows them.
TEST(WallClock, StepsForwardAndBackShowWithinASecond) {
  if (!FakeWallClock::available()) GTEST_SKIP() << "libfaketime is not installed";
  FakeWallClock wall("2026-12-18 03:04:05");
  XServer x;
  ClockProcess clock(x, {.env = wall.environment({"TZ=UTC"})});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  const auto shows = [&](int bars, int minutes, int seconds) {
    return eventually(
        [&] {
          const FaceReading f = readFace(x.connection(), *w);
          return f.hourBars == bars && f.minutes == minutes && f.seconds == seconds;
        },
        1200ms);  // a second, and the time to read the screen
  };
  EXPECT_TRUE(shows(3, 4, 5)) << readFace(x.connection(), *w);
  wall.set("2026-12-18 21:47:30");
  EXPECT_TRUE(shows(9, 47, 30)) << readFace(x.connection(), *w);
  wall.set("2026-12-18 00:15:59");
  EXPECT_TRUE(shows(12, 15, 59)) << readFace(x.connection(), *w);
}

// How to make a private mount namespace: as root, or for a normal user inside a user namespace
// of their own where the kernel allows one; nothing where neither works.
std::vector<std::string> mountNamespaceCommand() {
  std::vector<std::string> command{"unshare"};
  if (geteuid() != 0) command.insert(command.end(), {"--user", "--map-root-user"});
  command.insert(command.end(), {"--mount", "--propagation", "private"});
  std::string probe;
  for (const std::string& word : command) probe += word + " ";
  if (std::system((probe + "true >/dev/null 2>&1").c_str()) != 0) return {};
  return command;
}

// A private mount namespace with a zone file of the test's own over /etc/localtime.
TEST(TimeZone, AChangeOfTheSystemZoneShowsWithinASecond) {
  if (!std::filesystem::exists("/etc/localtime")) GTEST_SKIP() << "no /etc/localtime to cover";
  std::vector<std::string> wrapper = mountNamespaceCommand();
  if (wrapper.empty()) {
    GTEST_SKIP() << "this kernel gives this user no mount namespace (unshare --mount"
                 << (geteuid() != 0 ? " in a user namespace" : "") << " failed)";
  }
  const std::filesystem::path zone =
      std::filesystem::temp_directory_path() / ("tarvello-zone-" + std::to_string(getpid()));
  std::filesystem::copy_file("/usr/share/zoneinfo/Asia/Tokyo", zone,
                             std::filesystem::copy_options::overwrite_existing);
  wrapper.insert(wrapper.end(),
                 {"sh", "-c", "mount --bind \"$0\" /etc/localtime && exec \"$1\"", zone.string()});
  XServer x;
  ClockProcess clock(x, {.wrapper = wrapper});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  ASSERT_TRUE(eventually([&] { return showsTimeIn(x.connection(), *w, "Asia/Tokyo"); }, 3s));
  usleepFor(1100ms);  // the zone file's time stamp must differ from the one read
  {
    // Rewritten in place, as timedatectl's copy would be: the bind mount keeps the same file.
    std::ifstream from("/usr/share/zoneinfo/America/Los_Angeles", std::ios::binary);
    std::ofstream to(zone, std::ios::binary | std::ios::trunc);
    to << from.rdbuf();
  }
  EXPECT_TRUE(
      eventually([&] { return showsTimeIn(x.connection(), *w, "America/Los_Angeles"); }, 1500ms))
      << showsTimeIn(x.connection(), *w, "America/Los_Angeles").message();
  std::filesystem::remove(zone);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

struct IconCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

class Icon : public ::testing::TestWithParam<IconCase> {};

// Shown, the icon follows the first paint; started minimised, nothing is painted until the
// window is restored, and the icon must come all the same.
TEST_P(Icon, AllEightSizesReachTheWindowManager) {
  XServer x(true);
  ClockProcess clock(x, {.args = GetParam().args});
  std::optional<Window> w;
  ASSERT_TRUE(
      eventually([&] { return (w = findWindow(x.connection(), kCaption)).has_value(); }, 10s))
      << clock.errors();
  // The icons in the property, each size with whether it has translucent pixels.
  const auto icons = [&] {
    const std::vector<long> icon = cardinals(x.connection(), *w, "_NET_WM_ICON");
    std::vector<std::pair<long, bool>> found;
    for (std::size_t i = 0; i + 1 < icon.size();) {
      const long width = icon[i];
      const long height = icon[i + 1];
      if (width != height || i + 2 + width * height > icon.size()) return found;
      bool translucent = false;
      for (long p = 0; p < width * height; ++p) {
        translucent |= ((icon[i + 2 + p] >> 24) & 0xFF) < 0xFF;
      }
      found.emplace_back(width, translucent);
      i += 2 + width * height;
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<long> kSizes{16, 24, 32, 48, 64, 72, 96, 128};
  // Until the program's own come, the window manager may put a default icon there.
  std::vector<std::pair<long, bool>> found;
  EXPECT_TRUE(eventually([&] { return (found = icons()).size() == kSizes.size(); }));
  std::vector<long> sizes;
  for (const auto& [size, translucent] : found) {
    sizes.push_back(size);
    EXPECT_TRUE(translucent) << "size " << size << " has an alpha channel";
  }
  EXPECT_EQ(sizes, kSizes);
}

INSTANTIATE_TEST_SUITE_P(Starts, Icon,
                         ::testing::Values(IconCase{"Shown", {}},
                                           IconCase{"Minimised", {"-iconic"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sizes the X server gave a window, from the ConfigureNotify events it sent since the
// last call (the test's connection must select StructureNotify on the window first).
std::vector<std::pair<int, int>> sizesGiven(Display* dpy, Window w) {
  std::vector<std::pair<int, int>> sizes;
  XSync(dpy, False);
  XEvent event;
  while (XCheckTypedWindowEvent(dpy, w, ConfigureNotify, &event) != 0) {
    sizes.emplace_back(event.xconfigure.width, event.xconfigure.height);
  }
  return sizes;
}

bool contains(const std::vector<std::pair<int, int>>& sizes, std::pair<int, int> size) {
  return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
}

// Without a window manager, a client's resize is made at once; the clock puts its size back.
TEST(Resizing, AResizeByAClientIsMadeAndUndone) {
  XServer x;
  ClockProcess clock(x, {});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  Display* dpy = x.connection();
  XSelectInput(dpy, *w, StructureNotifyMask);
  (void)sizesGiven(dpy, *w);
  const std::string command =
      "DISPLAY=" + x.display() + " xdotool windowsize " + std::to_string(*w) + " 700 200";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<std::pair<int, int>> given;
  ASSERT_TRUE(eventually(
      [&] {
        const auto more = sizesGiven(dpy, *w);
        given.insert(given.end(), more.begin(), more.end());
        return contains(given, {700, 200});
      },
      2s))
      << "the resize was not made: nothing to undo";
  EXPECT_TRUE(eventually([&] { return clientSize(dpy, *w) == std::make_pair(489, 377); }, 2s))
      << clientSize(dpy, *w).first << "x" << clientSize(dpy, *w).second;
  EXPECT_TRUE(clock.running());
}

// Asked to resize the window as a drag of its edge would, openbox refuses: the window's
// minimum and maximum size are its size. (So no window manager here resizes it, and undoing a
// resize is shown by the case above.)
TEST(Resizing, AWindowManagerKeepsTheFixedSize) {
  XServer x(/*withWindowManager=*/true);
  ClockProcess clock(x, {});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  Display* dpy = x.connection();
  XSelectInput(dpy, *w, StructureNotifyMask);
  (void)sizesGiven(dpy, *w);
  sendClientMessage(
      dpy, x.root(), *w, "_NET_MOVERESIZE_WINDOW",
      {(1 << 10) | (1 << 11) | 10 /* width, height, static gravity */, 0, 0, 700, 200}, true);
  usleepFor(500ms);
  const auto given = sizesGiven(dpy, *w);
  EXPECT_FALSE(contains(given, {700, 200})) << "the window manager resized the window";
  EXPECT_EQ(clientSize(dpy, *w), std::make_pair(489, 377));
  EXPECT_TRUE(clock.running());
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The real window's pixels with everything lit, by the same rules as the offscreen tests.
TEST(Looks, AllLitOnTheRealScreen) {
  if (!FakeWallClock::available()) GTEST_SKIP() << "libfaketime is not installed";
  FakeWallClock wall("2026-12-18 12:59:59");
  XServer x;
  ClockProcess clock(x, {.env = wall.environment({"TZ=UTC"})});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  Display* dpy = x.connection();
  const auto [ox, oy] = clientOrigin(dpy, *w);
  // The face is judged on the one capture that showed it all lit: the blink may turn between
  // two captures.
  std::optional<Capture> lit;
  ASSERT_TRUE(eventually(
      [&] {
        Capture c(dpy, ox, oy, 489, 377);
        const FaceReading f = readFaceAt(c, ox, oy);
        if (f.hourBars != 12 || f.minutes != 59 || f.seconds != 59 || !f.dot1) return false;
        lit.emplace(std::move(c));
        return true;
      },
      3s))
      << readFace(dpy, *w);
  const Capture& c = *lit;
  constexpr std::uint32_t kRed = 0xFF0000;
  for (const auto& [left, top] : {std::pair{176, 160}, std::pair{176, 192}}) {
    for (int y = 2; y < 15; ++y) {
      for (int x0 = 2; x0 < 15; ++x0) ASSERT_EQ(c.at(ox + left + x0, oy + top + y), kRed);
    }
  }
  constexpr int kTops[12] = {312, 288, 264, 232, 208, 184, 152, 128, 104, 72, 48, 24};
  const std::uint32_t shadow = c.at(ox + 8 + 16 + 2, oy + 8 + kTops[0] + 14);
  EXPECT_NE(shadow, kRed);
  for (const auto& [boxLeft, frameLeft, count] :
       {std::tuple{8, 16, 12}, std::tuple{224, 16, 5}, std::tuple{224, 136, 9}}) {
    for (int k = 0; k < count; ++k) {
      const int left = ox + boxLeft + frameLeft, top = oy + 8 + kTops[k];
      for (int y = 2; y < 15; ++y) {
        for (int x0 = 2; x0 < 103; ++x0) {
          ASSERT_EQ(c.at(left + x0, top + y), y == 14 ? shadow : kRed)
              << "frame " << k << " at " << x0 << "," << y;
        }
      }
    }
  }
  for (int x0 = 0; x0 < 471; ++x0) {
    const bool gap = x0 % 8 == 7;
    ASSERT_EQ(c.at(ox + 9 + x0, oy + 364) == kRed, !gap) << "strip column " << x0;
  }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

struct ShortDay {
  const char* name;
  EnduranceRun run;
};

void PrintTo(const ShortDay& c, std::ostream* os) { *os << c.name; }

class Endurance : public ::testing::TestWithParam<ShortDay> {};

// Minutes of simulated time across the changes a day brings; `make bench` runs whole days.
TEST_P(Endurance, FaceRightAndMemoryFlatAcross) {
  if (!FakeWallClock::available()) GTEST_SKIP() << "libfaketime is not installed";
  const EnduranceReport r = runEndurance(GetParam().run);
  EXPECT_TRUE(r.survived) << r.errors;
  EXPECT_TRUE(r.onWallClockTimer) << "the refresh fell back from the wall-clock timer";
  EXPECT_GE(r.checkpoints, 10);
  EXPECT_TRUE(r.wrong.empty()) << r.wrong.size() << " wrong, first: " << r.wrong.front();
  EXPECT_LT(r.growthKb(), 1024);
  EXPECT_EQ(r.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Endurance,
    ::testing::Values(
        ShortDay{"Midnight", {"2026-12-18 23:57:00", "Europe/Berlin", 120, 5s, 200ms, 2s}},
        ShortDay{"SummerTimeBegins", {"2026-03-29 01:57:00", "Europe/Berlin", 120, 5s, 200ms, 2s}},
        ShortDay{"SummerTimeEnds", {"2026-10-25 01:57:00", "Europe/Berlin", 720, 8s, 200ms, 2s}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// At 192 dpi the font is 22 px; Qt's own scaling doubles the window, and without it the layout's
// rule scales every edge by the measured text height over 13.
TEST(Density, DoubleDensityScalesTheWholeWindow) {
  XServer x;
  {
    ClockProcess clock(x, {.env = {"QT_FONT_DPI=192"}});
    const auto w = waitForWindow(x.connection(), kCaption);
    ASSERT_TRUE(w) << clock.errors();
    EXPECT_EQ(clientSize(x.connection(), *w), std::make_pair(978, 754));
  }
  ClockProcess clock(x, {.env = {"QT_FONT_DPI=192", "QT_ENABLE_HIGHDPI_SCALING=0"}});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  const auto [width, height] = clientSize(x.connection(), *w);
  bool byTextHeight = false;
  for (int textHeight = 24; textHeight <= 27; ++textHeight) {
    byTextHeight |= width == (489 * textHeight + 6) / 13 && height == (377 * textHeight + 6) / 13;
  }
  EXPECT_TRUE(byTextHeight) << width << "x" << height;
}

}  // namespace
}  // namespace e2e
