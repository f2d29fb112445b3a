// The face on the real screen at the density of a desktop at 200 %: the 1 × face with every
// pixel doubled, apart from the glyphs the font draws at the screen's own resolution.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "weston_session.h"
#include "x_session.h"

namespace e2e {
using namespace harness;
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
// The dots, in whichever half of the blink the capture met.
constexpr std::array<Zone, 2> kDots{{{176, 160, 17, 17}, {176, 192, 17, 17}}};
constexpr std::uint32_t kRed = 0xFF0000;

template <std::size_t N>
bool inAny(const std::array<Zone, N>& zones, int x, int y) {
  for (const Zone& z : zones) {
    if (z.contains(x, y)) return true;
  }
  return false;
}

// The 1 × pixels whose `scale` × `scale` block on the screen is not all the reference's colour.
int pixelsNotDoubled(const Capture& screen, int left, int top, const Capture& reference, int scale,
                     std::string& first) {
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
  const auto [ox, oy] = clientOrigin(dpy, *w);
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
// reference's do, and must be the reference doubled.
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
  eventually(
      [&] {
        const Capture screen = weston.screenshot();
        const auto corner = litCorner(screen);
        if (!corner) return false;
        differing =
            pixelsNotDoubled(screen, corner->first - lit->first * kScale,
                             corner->second - lit->second * kScale, reference, kScale, first);
        return differing == 0;
      },
      15s);
  EXPECT_EQ(differing, 0) << first << "\n" << clock.errors().substr(0, 2000);
}

}  // namespace
}  // namespace e2e
