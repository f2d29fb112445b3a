// Which Qt platform the clock asks for, and how it reads DISPLAY.
#include <gtest/gtest.h>

#include "platform_defaults.h"

namespace {

struct SessionCase {
  const char* name;
  SessionDisplays session;
  std::optional<std::string> platform;
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

class PlatformChoice : public ::testing::TestWithParam<SessionCase> {};

TEST_P(PlatformChoice, PrefersX11AndLetsTheUserChoose) {
  EXPECT_EQ(choosePlatform(GetParam().session), GetParam().platform);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, PlatformChoice,
    ::testing::Values(SessionCase{"X11", {"", true, ""}, "xcb"},
                      SessionCase{"WaylandWithXWayland", {"", true, "wayland-0"}, "xcb"},
                      SessionCase{"WaylandWithoutXWayland", {"", false, "wayland-0"}, "wayland"},
                      SessionCase{"NeitherIsLeftToQt", {"", false, ""}, std::nullopt},
                      SessionCase{
                          "TheUsersChoiceWins", {"wayland", true, "wayland-0"}, std::nullopt},
                      SessionCase{"TheUsersXcbWins", {"xcb", false, "wayland-0"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct DisplayCase {
  const char* display;
  std::optional<std::string> socket;
};

class LocalXSocket : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(LocalXSocket, IsTheSocketOfALocalDisplayOnly) {
  EXPECT_EQ(localXSocket(GetParam().display), GetParam().socket) << GetParam().display;
}

INSTANTIATE_TEST_SUITE_P(Displays, LocalXSocket,
                         ::testing::Values(DisplayCase{":0", "/tmp/.X11-unix/X0"},
                                           DisplayCase{":12.1", "/tmp/.X11-unix/X12"},
                                           DisplayCase{"unix:3", "/tmp/.X11-unix/X3"},
                                           DisplayCase{"localhost:10.0", std::nullopt},
                                           DisplayCase{"", std::nullopt},
                                           DisplayCase{":", std::nullopt},
                                           DisplayCase{":x", std::nullopt},
                                           DisplayCase{":1/../../etc", std::nullopt},
                                           DisplayCase{"wayland-0", std::nullopt}));

TEST(XDisplayReachable, NotWithoutADisplayOrAServer) {
  EXPECT_FALSE(xDisplayReachable(""));
  EXPECT_FALSE(xDisplayReachable(":31998"));
  EXPECT_FALSE(xDisplayReachable("garbage"));
  EXPECT_TRUE(xDisplayReachable("remote.example:0")) << "a remote display is Qt's to try";
}

}  // namespace
