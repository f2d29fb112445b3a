// weston started headless with a runtime folder of its own, and clients on it.
#include "weston_session.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <stdexcept>

namespace harness {

bool WestonSession::available() { return onPath("weston") && onPath("weston-screenshooter"); }
bool WestonSession::xwaylandAvailable() { return onPath("Xwayland"); }

namespace {

// The major version weston names itself by ("weston 14.0.2"), or 0 when it says nothing.
int westonMajorVersion() {
  FILE* out = popen("weston --version 2>/dev/null", "r");
  if (out == nullptr) return 0;
  int major = 0;
  if (std::fscanf(out, "weston %d", &major) != 1) major = 0;
  pclose(out);
  return major;
}

// Weston 10 chooses its renderer by --use-pixman; from 11 on that is an alias of --renderer
// that warns in the log.
std::string pixmanRendererOption() {
  return westonMajorVersion() >= 11 ? "--renderer=pixman" : "--use-pixman";
}

}  // namespace

WestonSession::WestonSession(bool withXWayland, int scale) {
  std::string dir = "/tmp/tarvello-weston-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  runtimeDir_ = dir;
  chmod(dir.c_str(), 0700);
  auto env = baseEnvironment();
  env.push_back("XDG_RUNTIME_DIR=" + runtimeDir_);
  std::vector<std::string> argv{"weston", "--backend=headless-backend.so", pixmanRendererOption(),
                                std::string("--socket=") + kSocket,
                                // In the output's own pixels, shown at `scale` device pixels each.
                                "--width=1280", "--height=1024", "--scale=" + std::to_string(scale),
                                "--idle-time=0", "--debug", "--log=" + runtimeDir_ + "/weston.log"};
  if (withXWayland) argv.emplace_back("--xwayland");
  weston_ = spawn(argv, env, -1, runtimeDir_ + "/weston.stderr");
  const bool up = eventually([&] { return std::filesystem::exists(waylandDisplay()); }, 10s);
  if (!up) throw std::runtime_error("weston did not start: " + log());
  if (withXWayland) {
    // Weston answers X clients on a display it names in its log, starting Xwayland for the first.
    const std::regex listening("xserver listening on display (:[0-9]+)");
    std::smatch m;
    const bool named = eventually(
        [&] {
          const std::string text = log();
          if (!std::regex_search(text, m, listening)) return false;
          xDisplay_ = m[1];
          return true;
        },
        10s);
    if (!named) throw std::runtime_error("weston's XWayland did not listen: " + log());
  }
}

WestonSession::~WestonSession() {
  stop(weston_);
  std::error_code ignored;
  std::filesystem::remove_all(runtimeDir_, ignored);
}

std::string WestonSession::log() const { return fileText(runtimeDir_ + "/weston.log"); }

Capture WestonSession::screenshot() const {
  const std::string shots = runtimeDir_ + "/shots";
  std::filesystem::remove_all(shots);
  std::filesystem::create_directory(shots);
  auto env = baseEnvironment();
  env.push_back("XDG_RUNTIME_DIR=" + runtimeDir_);
  env.push_back("WAYLAND_DISPLAY=" + waylandDisplay());
  pid_t shooter = spawn({"sh", "-c", "cd \"$0\" && exec weston-screenshooter", shots}, env);
  int status = 0;
  waitpid(shooter, &status, 0);
  for (const auto& file : std::filesystem::directory_iterator(shots)) {
    return Capture::fromFile(file.path().string());
  }
  throw std::runtime_error("weston-screenshooter took no picture");
}

}  // namespace harness
