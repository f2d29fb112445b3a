// The face on the real screen at the densities desktops offer: at 200 % the 1 × face with every
// pixel doubled, at 125 %, 150 % and 175 % every line through it in the 1 × face's runs; apart
// from the glyphs the font draws at the screen's own resolution and the picture scaled smooth.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "colour_runs.h"
#include "weston_session.h"
#include "x_session.h"

namespace e2e {
using namespace harness;
using tarvello::support::ColourRun;
using tarvello::support::describe;
using tarvello::support::deviceBoundary;
using tarvello::support::runsOf;
using tarvello::support::sameRunsAtScale;
namespace {

const std::string kCaption = "Tarvello - created by Kestrun - v1.1";

// A rectangle of the 1 × face.
struct Zone {
  int x, y, width, height;
  [[nodiscard]] bool contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

// The two boxes' captions: glyphs, drawn by the font at the device's resolution.
constexpr std::array<Zone, 2> kGlyphs{{{16, 8, 60, 14}, {232, 8, 60, 14}}};
// The picture, scaled smooth from its image.
constexpr Zone kPicture{232, 24, 201, 305};
// The dots, in whichever half of the blink the capture met.
constexpr std::array<Zone, 2> kDots{{{176, 160, 17, 17}, {176, 192, 17, 17}}};
constexpr std::uint32_t kRed = 0xFF0000;

template <std::size_t N>
bool inAny(const std::array<Zone, N>& zones, int x, int y) {
  return std::ranges::any_of(zones, [&](const Zone& z) { return z.contains(x, y); });
}

// A window's client area as captured from its screen, in its own coordinates.
struct ClientArea {
  Capture capture;
  int left = 0, top = 0;
  [[nodiscard]] int width() const { return capture.width(); }
  [[nodiscard]] int height() const { return capture.height(); }
  [[nodiscard]] std::uint32_t at(int x, int y) const { return capture.at(left + x, top + y); }
};

// The 1 × pixels whose `scale` × `scale` block on the screen is not all the reference's colour
// (a picture read from a file, or a client area).
template <typename Reference>
int pixelsNotDoubled(const Capture& screen, int left, int top, const Reference& reference,
                     int scale, std::string& first) {
  int differing = 0;
  for (int y = 0; y < reference.height(); ++y) {
    for (int x = 0; x < reference.width(); ++x) {
      if (inAny(kGlyphs, x, y)) continue;
      const std::uint32_t want = reference.at(x, y);
      const std::uint32_t got = screen.at(left + x * scale, top + y * scale);
      bool same = got == want || (inAny(kDots, x, y) && got == kRed);
      for (int dy = 0; dy < scale && same; ++dy) {
        for (int dx = 0; dx < scale && same; ++dx) {
          same = screen.at(left + x * scale + dx, top + y * scale + dy) == got;
        }
      }
      if (same) continue;
      if (differing++ == 0) {
        std::ostringstream s;
        s << "first at " << x << "," << y << ": " << std::hex << want << " wanted, the block ";
        if (got == want) {
          s << "not all of it";
        } else {
          s << "begins " << got;
        }
        first = s.str();
      }
    }
  }
  return differing;
}

TEST(Density, AtTwiceTheDensityEveryPixelOfTheFaceIsDoubled) {
  if (!FakeWallClock::available()) GTEST_SKIP() << "libfaketime is not installed";
  constexpr int kScale = 2;
  // The reference's time, standing still.
  FakeWallClock wall("2026-12-18 10:47:24");
  XServer x(false, "2048x1536x24", "Xft.dpi:\t192\n");
  ClockProcess clock(x, {.env = wall.environment({"TZ=UTC"})});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  const Capture reference = Capture::fromFile(TARVELLO_REFERENCE_FACE);
  Display* dpy = x.connection();
  ASSERT_TRUE(eventually([&] {
    return clientSize(dpy, *w) ==
           std::pair(reference.width() * kScale, reference.height() * kScale);
  })) << clientSize(dpy, *w).first
      << " x " << clientSize(dpy, *w).second;
  // Named, not bound: the lambda below uses them.
  const std::pair<int, int> origin = clientOrigin(dpy, *w);
  const int ox = origin.first;
  const int oy = origin.second;
  int differing = -1;
  std::string first;
  // Until the first frame is on the screen; judged on one capture.
  eventually([&] {
    const Capture screen(dpy, ox, oy, reference.width() * kScale, reference.height() * kScale);
    differing = pixelsNotDoubled(screen, ox, oy, reference, kScale, first);
    return differing == 0;
  });
  EXPECT_EQ(differing, 0) << first;
}

// At 1 × the face is the README's screenshot, every pixel, glyphs and picture too (taken when
// its dots are in the screenshot's half of the blink).
TEST(Density, AtOneTheFaceIsTheScreenshotPixelForPixel) {
  if (!FakeWallClock::available()) GTEST_SKIP() << "libfaketime is not installed";
  FakeWallClock wall("2026-12-18 10:47:24");
  XServer x;
  ClockProcess clock(x, {.env = wall.environment({"TZ=UTC"})});
  const auto w = waitForWindow(x.connection(), kCaption);
  ASSERT_TRUE(w) << clock.errors();
  const Capture reference = Capture::fromFile(TARVELLO_REFERENCE_FACE);
  Display* dpy = x.connection();
  ASSERT_EQ(clientSize(dpy, *w), std::pair(reference.width(), reference.height()));
  // Named, not bound: the lambda below uses them.
  const std::pair<int, int> origin = clientOrigin(dpy, *w);
  const int ox = origin.first;
  const int oy = origin.second;
  int differing = -1;
  std::string first;
  eventually([&] {
    const Capture screen(dpy, ox, oy, reference.width(), reference.height());
    if ((screen.at(ox + 184, oy + 168) == kRed) != (reference.at(184, 168) == kRed)) return false;
    differing = 0;
    for (int y = 0; y < reference.height(); ++y) {
      for (int px = 0; px < reference.width(); ++px) {
        if (screen.at(ox + px, oy + y) == reference.at(px, y)) continue;
        if (differing++ == 0) {
          std::ostringstream s;
          s << "first at " << px << "," << y << ": " << std::hex << reference.at(px, y)
            << " wanted, " << screen.at(ox + px, oy + y) << " shown";
          first = s.str();
        }
      }
    }
    return differing == 0;
  });
  EXPECT_EQ(differing, 0) << first;
}

// The runs of colour along row (or column) `line` of a client area from `from` to `to`.
std::vector<ColourRun> runsAlong(const ClientArea& picture, bool row, int line, int from, int to) {
  return runsOf([&](int d) { return row ? picture.at(d, line) : picture.at(line, d); }, from, to);
}

bool leftOut(int x, int y) {
  return inAny(kGlyphs, x, y) || inAny(kDots, x, y) || kPicture.contains(x, y);
}

// Every row and every column of the 1 × face, in the stretches clear of glyphs, picture and dots:
// on the screen at `scale` the same colours in the same order, each run within a device pixel
// of `scale` times its length. The first line that is not, or none.
std::optional<std::string> runsDiffer(const ClientArea& face, const ClientArea& screen,
                                      double scale) {
  for (const bool row : {true, false}) {
    const int lines = row ? face.height() : face.width();
    const int length = row ? face.width() : face.height();
    for (int line = 0; line < lines; ++line) {
      for (int from = 0; from < length;) {
        const auto out = [&](int i) { return row ? leftOut(i, line) : leftOut(line, i); };
        while (from < length && out(from)) ++from;
        int to = from;
        while (to < length && !out(to)) ++to;
        if (to == from) break;
        const std::vector<ColourRun> want = runsAlong(face, row, line, from, to);
        const std::vector<ColourRun> got =
            runsAlong(screen, row, deviceBoundary(line, scale), deviceBoundary(from, scale),
                      deviceBoundary(to, scale));
        const bool alike = sameRunsAtScale(want, got, scale);
        if (!alike) {
          std::ostringstream s;
          s << (row ? "row " : "column ") << line << " from " << from << " to " << to
            << "\n  1 ×: " << describe(want) << "\n  now: " << describe(got);
          return s.str();
        }
        from = to;
      }
    }
  }
  return std::nullopt;
}

// The client area of a window on its own screen, once it has the size asked for.
std::optional<ClientArea> captureClient(Display* dpy, Window w, std::pair<int, int> size) {
  if (!eventually([&] { return clientSize(dpy, w) == size; })) return std::nullopt;
  const auto [ox, oy] = clientOrigin(dpy, w);
  return ClientArea{Capture(dpy, ox, oy, size.first, size.second), ox, oy};
}

struct DensityCase {
  int dotsPerInch;
  const char* first;   // the time it starts at: its first paint draws it
  const char* second;  // the time the wall clock is set to: a tick draws it
};

void PrintTo(const DensityCase& c, std::ostream* os) {
  *os << c.dotsPerInch << " dpi from " << c.first;
}

class AtDensity : public ::testing::TestWithParam<DensityCase> {};

// Beside the same program at 96 dpi on a server of its own, the two wall clocks standing still
// at the same time and set together: all lit (12:59:59) and nearly all dark (01:00:00), each
// once from a first paint and once from a tick. Every line has the 1 × face's runs; at a whole
// density every pixel is a block of its colour besides.
TEST_P(AtDensity, TheFaceFollowsTheOneTimesFace) {
  if (!FakeWallClock::available()) GTEST_SKIP() << "libfaketime is not installed";
  const DensityCase& c = GetParam();
  const bool whole = c.dotsPerInch % 96 == 0;
  const double scale = c.dotsPerInch / 96.0;
  FakeWallClock wall(c.first);
  XServer one;
  // Room for the window at its place, both scaled.
  const std::string screen = c.dotsPerInch > 192 ? "3072x2304x24" : "2048x1536x24";
  XServer dense(false, screen, "Xft.dpi:\t" + std::to_string(c.dotsPerInch) + "\n");
  ClockProcess atOne(one, {.env = wall.environment({"TZ=UTC"})});
  ClockProcess atDensity(dense, {.env = wall.environment({"TZ=UTC"})});
  const auto w1 = waitForWindow(one.connection(), kCaption);
  const auto ws = waitForWindow(dense.connection(), kCaption);
  ASSERT_TRUE(w1 && ws) << atOne.errors() << atDensity.errors();
  const std::pair size1 = clientSize(one.connection(), *w1);
  ASSERT_EQ(size1, std::pair(489, 377));
  const std::pair sizeS(deviceBoundary(489, scale), deviceBoundary(377, scale));
  for (const char* time : {c.first, c.second}) {
    wall.set(time);
    const bool allLit = std::string(time).substr(11, 2) == "12";
    const FaceReading shows = allLit ? FaceReading{12, 59, 59} : FaceReading{1, 0, 0};
    std::optional<std::string> differs = "the 1 × face never showed the time";
    // Until both show the time and their first frames are on the screen; judged on one pair.
    eventually([&] {
      const auto face = captureClient(one.connection(), *w1, size1);
      const auto screen = captureClient(dense.connection(), *ws, sizeS);
      if (!face || !screen) return false;
      FaceReading read = readFaceAt(face->capture, face->left, face->top);
      read.dot1 = read.dot2 = false;
      if (read != shows) return false;
      differs = runsDiffer(*face, *screen, scale);
      if (!differs && whole) {
        std::string first;
        if (pixelsNotDoubled(screen->capture, screen->left, screen->top, *face, c.dotsPerInch / 96,
                             first) != 0) {
          differs = "not every pixel a block: " + first;
        }
      }
      return !differs;
    });
    EXPECT_FALSE(differs) << "at " << time << ", " << c.dotsPerInch << " dpi: " << *differs
                          << "\n(window " << clientSize(dense.connection(), *ws).first << " x "
                          << clientSize(dense.connection(), *ws).second << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dpi, AtDensity,
    ::testing::Values(DensityCase{120, "2026-12-18 12:59:59", "2026-12-18 13:00:00"},
                      DensityCase{120, "2026-12-18 13:00:00", "2026-12-18 12:59:59"},
                      DensityCase{144, "2026-12-18 12:59:59", "2026-12-18 13:00:00"},
                      DensityCase{144, "2026-12-18 13:00:00", "2026-12-18 12:59:59"},
                      DensityCase{168, "2026-12-18 12:59:59", "2026-12-18 13:00:00"},
                      DensityCase{168, "2026-12-18 13:00:00", "2026-12-18 12:59:59"},
                      DensityCase{192, "2026-12-18 12:59:59", "2026-12-18 13:00:00"},
                      DensityCase{192, "2026-12-18 13:00:00", "2026-12-18 12:59:59"},
                      DensityCase{288, "2026-12-18 12:59:59", "2026-12-18 13:00:00"},
                      DensityCase{288, "2026-12-18 13:00:00", "2026-12-18 12:59:59"}),
    [](const auto& info) {
      return std::to_string(info.param.dotsPerInch) + "dpiFrom" +
             (std::string(info.param.first).substr(11, 2) == "12" ? "AllLit" : "NearlyDark");
    });

// Adds a RandR monitor to a server's screen ("NAME", "W/mmxH/mm+X+Y").
bool addMonitor(const XServer& x, const std::string& name, const std::string& geometry) {
  pid_t pid = spawn({"xrandr", "--setmonitor", name, geometry, "none"},
                    {"PATH=/usr/bin:/bin", "DISPLAY=" + x.display()});
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// The window moved between two monitors of one screen, the second at twice the density (Qt's
// per-screen scale factors: what a laptop beside a monitor of another density is): the whole
// face is drawn again at the new density at once, and its ticks after, beside the same program
// at 1 × on a server of its own.
TEST(Density, MovedToAScreenOfTwiceTheDensityTheFaceIsRedrawnDoubledAndBack) {
  if (!FakeWallClock::available()) GTEST_SKIP() << "libfaketime is not installed";
  if (!onPath("xrandr")) GTEST_SKIP() << "xrandr is not installed (x11-xserver-utils)";
  FakeWallClock wall("2026-12-18 12:59:59");
  XServer one;
  XServer two(false, "3072x1536x24", "");
  ASSERT_TRUE(addMonitor(two, "Standard", "1024/270x1536/400+0+0"));
  ASSERT_TRUE(addMonitor(two, "Dense", "2048/270x1536/200+1024+0"));
  ClockProcess atOne(one, {.env = wall.environment({"TZ=UTC"})});
  ClockProcess moved(
      two, {.env = wall.environment({"TZ=UTC", "QT_SCREEN_SCALE_FACTORS=Standard=1;Dense=2"})});
  const auto w1 = waitForWindow(one.connection(), kCaption);
  const auto w = waitForWindow(two.connection(), kCaption);
  ASSERT_TRUE(w1 && w) << atOne.errors() << moved.errors();
  Display* dpy = two.connection();
  const auto faceAtOne = [&] {
    const auto [ox, oy] = clientOrigin(one.connection(), *w1);
    return ClientArea{Capture(one.connection(), ox, oy, 489, 377), ox, oy};
  };
  // Until the moved window shows the 1 × face at `scale`, judged on one pair: how many pixels not.
  // The blinks of the two run apart: a pair is taken when the dots of both are dark.
  const auto compare = [&](int scale, std::string& first) {
    int differing = -1;
    eventually(
        [&] {
          if (clientSize(dpy, *w) != std::pair(489 * scale, 377 * scale)) {
            first = "the window is " + std::to_string(clientSize(dpy, *w).first) + " wide";
            return false;
          }
          const ClientArea face = faceAtOne();
          const auto [ox, oy] = clientOrigin(dpy, *w);
          const Capture screen(dpy, ox, oy, 489 * scale, 377 * scale);
          // The dark dots are drawn from their frames' interiors too: judged when both are dark.
          if (face.at(184, 168) == kRed || screen.at(ox + 184 * scale, oy + 168 * scale) == kRed) {
            first = "the dots were never dark in both at once";
            return false;
          }
          differing = pixelsNotDoubled(screen, ox, oy, face, scale, first);
          return differing == 0;
        },
        2s);
    return differing;
  };
  // All lit and all dark by ticks at each density: what a tick draws is made of images of the
  // frames' interiors, which must be made again for the new density.
  const auto tickBothWays = [&](int scale, const char* where) {
    std::string first;
    // A whole blink cycle first: the dots lit and darkened by ticks at this density.
    usleepFor(1100ms);
    EXPECT_EQ(compare(scale, first), 0) << where << ", a blink cycle on: " << first;
    for (const char* time : {"2026-12-18 12:59:59", "2026-12-18 13:00:00"}) {
      wall.set(time);
      EXPECT_EQ(compare(scale, first), 0) << where << ", a tick to " << time << ": " << first;
    }
  };
  std::string first;
  ASSERT_EQ(compare(1, first), 0) << "before the move: " << first;
  tickBothWays(1, "before the move");

  XMoveWindow(dpy, *w, 1200, 100);
  XFlush(dpy);
  EXPECT_EQ(compare(2, first), 0) << "moved to the dense monitor: " << first;
  tickBothWays(2, "on the dense monitor");

  XMoveWindow(dpy, *w, 100, 100);
  XFlush(dpy);
  EXPECT_EQ(compare(1, first), 0) << "moved back: " << first;
  tickBothWays(1, "back");
}

// The top-left corner of the lit lamps' bounds in a picture, if any is lit.
std::optional<std::pair<int, int>> litCorner(const Capture& picture) {
  std::optional<std::pair<int, int>> corner;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.at(x, y) != kRed) continue;
      corner = corner ? std::pair(std::min(corner->first, x), std::min(corner->second, y))
                      : std::pair(x, y);
    }
  }
  return corner;
}

// On native Wayland at an output scale of 2: the compositor places the window where it will; the
// face is found there by its lit lamps, which at the reference's time stand where the
// reference's do, and must be the reference doubled; then, all lit and nearly dark by ticks,
// the doubled face of the same program at 1 × on an X server of its own.
TEST(Density, OnWaylandAtScaleTwoEveryPixelOfTheFaceIsDoubled) {
  if (!WestonSession::available()) GTEST_SKIP() << "weston is not installed";
  if (!FakeWallClock::available()) GTEST_SKIP() << "libfaketime is not installed";
  constexpr int kScale = 2;
  FakeWallClock wall("2026-12-18 10:47:24");
  WestonSession weston(/*withXWayland=*/false, kScale);
  ClockProcess clock("", {.env = wall.environment({"WAYLAND_DISPLAY=" + weston.waylandDisplay(),
                                                   "QT_QPA_PLATFORM=wayland", "TZ=UTC"})});
  const Capture reference = Capture::fromFile(TARVELLO_REFERENCE_FACE);
  const auto lit = litCorner(reference);
  ASSERT_TRUE(lit);
  int differing = -1;
  std::string first = "no lamp lit on the output";
  std::pair<int, int> origin;
  eventually(
      [&] {
        const Capture screen = weston.screenshot();
        const auto corner = litCorner(screen);
        if (!corner) return false;
        origin = {corner->first - lit->first * kScale, corner->second - lit->second * kScale};
        differing = pixelsNotDoubled(screen, origin.first, origin.second, reference, kScale, first);
        return differing == 0;
      },
      15s);
  ASSERT_EQ(differing, 0) << first << "\n" << clock.errors().substr(0, 2000);

  XServer one;
  ClockProcess atOne(one, {.env = wall.environment({"TZ=UTC"})});
  const auto w1 = waitForWindow(one.connection(), kCaption);
  ASSERT_TRUE(w1) << atOne.errors();
  for (const char* time : {"2026-12-18 12:59:59", "2026-12-18 13:00:00"}) {
    wall.set(time);
    eventually([&] {
      const auto [ox, oy] = clientOrigin(one.connection(), *w1);
      const ClientArea face{Capture(one.connection(), ox, oy, 489, 377), ox, oy};
      // Either half of the blink passes where the reference's dots are dark.
      if (face.at(184, 168) == kRed) return false;
      const Capture screen = weston.screenshot();
      differing = pixelsNotDoubled(screen, origin.first, origin.second, face, kScale, first);
      return differing == 0;
    });
    EXPECT_EQ(differing, 0) << "a tick to " << time << ": " << first;
  }
}

}  // namespace
}  // namespace e2e
