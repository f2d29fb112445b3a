#pragma once
// A Wayland compositor of the caller's own, for the program to run in.

#include <sys/types.h>

#include <optional>
#include <string>

#include "x_session.h"

namespace harness {

// A Wayland compositor of the test's own: weston, headless, drawing with pixman, in a runtime
// folder of its own; with XWayland when asked. It lets weston-screenshooter take pictures.
class WestonSession {
 public:
  static bool available();
  static bool xwaylandAvailable();

  // `scale` device pixels to a pixel on its output (2 for a desktop at 200 %).
  explicit WestonSession(bool withXWayland, int scale = 1);
  ~WestonSession();
  WestonSession(const WestonSession&) = delete;
  WestonSession& operator=(const WestonSession&) = delete;

  // WAYLAND_DISPLAY for a client: the socket's full path.
  [[nodiscard]] std::string waylandDisplay() const { return runtimeDir_ + "/" + kSocket; }
  // DISPLAY of its XWayland, once it listens.
  [[nodiscard]] const std::string& xDisplay() const { return xDisplay_; }
  // A picture of the whole output.
  [[nodiscard]] Capture screenshot() const;
  [[nodiscard]] std::string log() const;

 private:
  static constexpr const char* kSocket = "tarvello-wayland";
  pid_t weston_ = -1;
  std::string runtimeDir_;
  std::string xDisplay_;
};

}  // namespace harness
