// Which Qt platform the clock asks for, and how it reads DISPLAY.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform_defaults.h"

namespace {

// Checks three steps towards a Qt platform: choosing one from a description of the session,
// turning a display name into the path of a local socket, and finding out whether a display can be
// reached. The first two are tables of plain values and need no display. The third opens a real
// listening socket in a temporary folder and passes that folder to the function, so the result
// does not depend on the desktop running the tests.
struct SessionCase {
  const char* name;
  SessionDisplays session;
  // Empty when the choice is not the clock's to make: the user has already named a platform, or no
  // display was found.
  std::optional<std::string> platform;
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

class PlatformChoice : public ::testing::TestWithParam<SessionCase> {};

TEST_P(PlatformChoice, PrefersX11AndLetsTheUserChoose) {
  EXPECT_EQ(choosePlatform(GetParam().session), GetParam().platform);
}

// A non-empty first field gives nullopt whatever follows, even "xcb" with no X display. Otherwise
// X wins over Wayland: with both present the answer is "xcb", and "wayland" needs the second field
// to be false.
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

// The screen number is dropped, so ":12.1" leads to X12, and "unix" before the colon still counts
// as local. Anything but digits in the display number is refused; otherwise ":1/../../etc" would
// build a path that leaves the socket folder.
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

// A server of the test's own that listens on one kind of socket only, in a folder of its own.
class ListeningXSocket {
 public:
  // A failed step throws nothing and leaves listening_ false, so the test has to ask listening()
  // first. For an abstract socket path_ stays empty, as there is no file to remove.
  ListeningXSocket(const std::string& path, bool abstract)
      : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)), path_(abstract ? "" : path) {
    // Zeroing supplies the leading zero byte that marks an abstract name, and the terminator after
    // a file path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // In an abstract name each byte within the length counts, trailing zeros included, so the
    // length must end with the path. A path of 20 characters gives the offset of sun_path plus 21
    // when abstract, plus 20 for a file.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    listening_ = fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                 listen(fd_, 1) == 0;
  }
  ~ListeningXSocket() {
    if (fd_ >= 0) close(fd_);
    // Closing a socket leaves its file behind, while an abstract name disappears with the socket.
    if (!path_.empty()) unlink(path_.c_str());
  }
  // A copy would close the same descriptor a second time.
  ListeningXSocket(const ListeningXSocket&) = delete;
  ListeningXSocket& operator=(const ListeningXSocket&) = delete;
  [[nodiscard]] bool listening() const { return listening_; }

 private:
  int fd_;
  std::string path_;
  bool listening_ = false;
};

struct SocketCase {
  const char* name;
  bool abstract;
};

void PrintTo(const SocketCase& c, std::ostream* os) { *os << c.name; }

class XDisplayOnItsSocket : public ::testing::TestWithParam<SocketCase> {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so it needs a string it can change,
    // and directory_ can be set only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvello-x-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string directory_;
};

// Containers and other network namespaces see only the file; Xlib tries both.
TEST_P(XDisplayOnItsSocket, IsReachableThroughEither) {
  // X7 is the socket name for display 7. The server is a local of the test, so it is closed before
  // TearDown removes the folder.
  const ListeningXSocket server(directory_ + "/X7", GetParam().abstract);
  ASSERT_TRUE(server.listening());
  EXPECT_TRUE(xDisplayReachable(":7", directory_));
  EXPECT_TRUE(xDisplayReachable("unix:7.0", directory_));
  // Display 8 has no socket of either kind, which shows that the number decides and not the folder
  // alone.
  EXPECT_FALSE(xDisplayReachable(":8", directory_));
}

INSTANTIATE_TEST_SUITE_P(Sockets, XDisplayOnItsSocket,
                         ::testing::Values(SocketCase{"FileOnly", false},
                                           SocketCase{"AbstractOnly", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XDisplayReachable, NotWithoutADisplayOrAServer) {
  EXPECT_FALSE(xDisplayReachable(""));
  EXPECT_FALSE(xDisplayReachable(":31998"));
  EXPECT_FALSE(xDisplayReachable("garbage"));
  // True although the test starts no such server: a named host does not have to be found first.
  EXPECT_TRUE(xDisplayReachable("remote.example:0")) << "a remote display is Qt's to try";
}

}  // namespace
