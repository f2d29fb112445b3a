// The Qt platform chosen from the session's displays, and the X socket looked at.
#include "platform_defaults.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstring>

namespace {

// Connects to a Unix socket at `path`, in the abstract namespace when `abstract`.
bool canConnect(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  close(fd);
  return connected;
}

std::string environment(const char* name) { return qEnvironmentVariable(name).toStdString(); }

}  // namespace

std::optional<std::string> localXSocket(std::string_view display,
                                        std::string_view socketDirectory) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return std::nullopt;
  std::string_view number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(socketDirectory) + "/X" + std::string(number);
}

bool xDisplayReachable(std::string_view display, std::string_view socketDirectory) {
  if (display.empty()) return false;
  const std::optional<std::string> socket = localXSocket(display, socketDirectory);
  if (!socket) return display.find(':') != std::string_view::npos;
  // Xlib tries the abstract socket first, then the file.
  return canConnect(*socket, /*abstract=*/true) || canConnect(*socket, /*abstract=*/false);
}

std::optional<std::string> choosePlatform(const SessionDisplays& session) {
  if (!session.userPlatform.empty()) return std::nullopt;
  if (session.xDisplayReachable) return "xcb";
  if (!session.waylandDisplay.empty()) return "wayland";
  return std::nullopt;
}

void applyPlatformDefaults() {
  SessionDisplays session{environment("QT_QPA_PLATFORM"), false, environment("WAYLAND_DISPLAY")};
  // The X socket is looked at only when the choice is the clock's.
  session.xDisplayReachable =
      session.userPlatform.empty() && xDisplayReachable(environment("DISPLAY"));
  if (const std::optional<std::string> platform = choosePlatform(session)) {
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
  }
  // The face changes a square or two dots at a time. Through shared memory every such flush
  // waits for the X server's answer (a round trip, two wakeups); sent over the socket, these
  // few hundred pixels cost less on both sides.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
    qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
  }
  // Qt 6.8 converts large images and fills large areas on a thread pool of its own, which only
  // start-up uses here; nothing public ends its threads, and each would wake to end
  // half a minute later, seen or not. The main thread does that work instead. (Qt 6.4 uses the
  // global pool, which ClockWindow::finishStartUp empties.)
  if (!qEnvironmentVariableIsSet("QT_NO_GUI_THREADPOOL")) {
    qputenv("QT_NO_GUI_THREADPOOL", QByteArrayLiteral("1"));
  }
}
