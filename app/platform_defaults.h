#pragma once
// Qt platform settings made before the application object exists.

#include <optional>
#include <string>
#include <string_view>

// Settings of Qt's platform layer, made before the application object exists. A setting the
// user made in the environment wins.
void applyPlatformDefaults();

// What the session offers, as the environment and the X socket say.
struct SessionDisplays {
  std::string userPlatform;  // QT_QPA_PLATFORM
  bool xDisplayReachable = false;
  std::string waylandDisplay;  // WAYLAND_DISPLAY
};

// The Qt platform to ask for, or nothing to leave Qt's own choice (the user's, or none to be
// had). X11 wherever an X display answers, XWayland included: only there does the window keep
// its place and its title bar lack a maximise button. Native Wayland otherwise.
std::optional<std::string> choosePlatform(const SessionDisplays& session);

// Where local X servers keep their sockets, each named X and the display's number.
inline constexpr std::string_view kXSocketDirectory = "/tmp/.X11-unix";

// The socket of a local X display (":0", ":1.0", "unix:2"), or nothing for a remote one.
std::optional<std::string> localXSocket(std::string_view display,
                                        std::string_view socketDirectory = kXSocketDirectory);

// Whether an X server accepts a connection for DISPLAY, on its abstract socket or its file
// (a server in another network namespace has only the file); a remote display counts as
// reachable (Qt will find out).
bool xDisplayReachable(std::string_view display,
                       std::string_view socketDirectory = kXSocketDirectory);
