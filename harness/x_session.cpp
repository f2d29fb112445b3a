// X servers, window managers and the program started and ended, and the face read.
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace harness {

// Starts a program with exactly the given environment, in a process group of its own, reading from
// /dev/null. Output goes to the named files, or to /dev/null where one cannot be opened. Only a
// failed fork throws: a program that cannot be run shows as exit status 127. The caller must reap
// the returned pid.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd,
            const std::string& errFile, const std::string& outFile) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Ended with the test, however the test ends (a crash runs no destructor).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died between fork and prctl sends no death signal any more; a changed parent
    // pid tells of it.
    if (getppid() != parent) _exit(127);
    // With the child leading its own group, a signal to -pid reaches its descendants in that group
    // too.
    setpgid(0, 0);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out >= 0 ? out : null, 1);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err >= 0 ? err : null, 2);
    // Drops what the test has open, such as X connections and pipe ends. keepFd stays open under
    // the same number, so it can be named on the command line, as for Xvfb's -displayfd.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != keepFd) close(fd);
    }
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // glibc looks the program up on this process's PATH, not on the one in `env`.
    execvpe(args[0], args.data(), envp.data());
    // _exit rather than exit: the test's own exit handlers and buffered output must not run a
    // second time in the child.
    _exit(127);
  }
  return pid;
}

std::vector<std::string> baseEnvironment() {
  // A session bus of the test's own choosing, one that cannot exist: without any, libdbus (with
  // dbus-x11) starts a bus for the X display, and that outlives the test.
  std::vector<std::string> env{"PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
                               "DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-bus"};
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
  return env;
}

// Ends a child and reaps it: SIGTERM, up to 100 looks 10 ms apart (about a second), then SIGKILL.
// It sets the pid to -1, so a second call does nothing and cannot hit a process that has since got
// the same number.
void stop(pid_t& pid) {
  if (pid <= 0) return;
  // Asked first, so that a server takes its socket and lock file with it.
  ::kill(pid, SIGTERM);
  bool reaped = false;
  for (int i = 0; i < 100 && !reaped; ++i) {
    reaped = waitpid(pid, nullptr, WNOHANG) == pid;
    if (!reaped) usleepFor(10ms);
  }
  ::kill(-pid, SIGKILL);  // and whatever it started
  if (!reaped) {
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

namespace {

// Where Debian puts it for the machine's own architecture.
constexpr const char* kFaketimeLibrary = TARVELLO_FAKETIME_LIBRARY;

Atom atom(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

// Reads the UTF-8 title, then falls back to WM_NAME. A window with neither, or one that has gone,
// has an empty title.
std::string windowTitle(Display* dpy, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  // The 1024 counts 32-bit units, so up to 4096 bytes of title are read.
  if (XGetWindowProperty(dpy, w, atom(dpy, "_NET_WM_NAME"), 0, 1024, False,
                         atom(dpy, "UTF8_STRING"), &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  // Programs of the older toolkits (xclock) set only WM_NAME.
  char* name = nullptr;
  if (title.empty() && XFetchName(dpy, w, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

// Searches depth first, starting with `under` itself, and stops at the first exact match. The
// whole tree is walked because a window manager puts client windows inside frames of its own. A
// window that vanishes during the walk counts as having no children.
std::optional<Window> findTitled(Display* dpy, Window under, const std::string& title) {
  if (windowTitle(dpy, under) == title) return under;
  Window root, parent;
  Window* children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(dpy, under, &root, &parent, &children, &n) == 0) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < n && !found; ++i) found = findTitled(dpy, children[i], title);
  if (children != nullptr) XFree(children);
  return found;
}

// Xlib's default handler ends the process on an error. Windows may vanish between being listed and
// being asked about, so errors are dropped and callers go by return values.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

void usleepFor(std::chrono::microseconds d) { std::this_thread::sleep_for(d); }

// Runs `f` with the process's time zone set to `tz`, then puts the old one back.
template <typename F>
void inZone(const std::string& tz, F f) {
  const char* old = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer getenv gave.
  const std::optional<std::string> saved =
      old != nullptr ? std::optional<std::string>(old) : std::nullopt;
  setenv("TZ", tz.c_str(), 1);
  tzset();
  f();
  if (saved) {
    setenv("TZ", saved->c_str(), 1);
  } else {
    // An unset TZ must become unset again: an empty one would mean UTC, not the system's zone.
    unsetenv("TZ");
  }
  tzset();
}

XServer::XServer(bool withWindowManager) : XServer(withWindowManager, "1280x1024x24", "") {}

// Starts Xvfb, learns its display number, connects, stores the resources and last starts the
// window manager. The order matters: toolkits commonly read the resources once as they connect, so
// they must be on the root window before other clients start.
XServer::XServer(bool withWindowManager, const std::string& screen, const std::string& resources) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // With -displayfd the server picks a free display itself and writes its number once it is ready,
  // so servers can run side by side. With -noreset it keeps its state, root properties included,
  // when the last client leaves.
  xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                 "tcp", "-noreset"},
                baseEnvironment(), fds[1]);
  // While this process held the write end too, the read below would never see the end of the pipe
  // if Xvfb died, and would hang.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // The pipe closed without a number: Xvfb could not be run or ended early.
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  display_ = ":" + number;
  dpy_ = XOpenDisplay(display_.c_str());
  if (dpy_ == nullptr) throw std::runtime_error("cannot open " + display_);
  // The handler counts for the whole process, not just for this connection.
  XSetErrorHandler(ignoreXErrors);
  if (!resources.empty()) {
    // What xrdb would load: the desktop's settings, Xft.dpi among them.
    XChangeProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, "RESOURCE_MANAGER", False),
                    XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(dpy_, False);
  }
  if (withWindowManager) {
    auto env = baseEnvironment();
    env.push_back("DISPLAY=" + display_);
    // Openbox names itself on the root before it manages new windows; a window mapped in
    // between is never framed. Its start-up command runs once it is ready.
    const std::string ready = std::filesystem::temp_directory_path() /
                              ("tarvello-openbox-" + std::to_string(getpid()) + display_);
    // A file left by an earlier run would pass for openbox being ready.
    std::filesystem::remove(ready);
    wm_ = spawn({"openbox", "--sm-disable", "--startup", "touch '" + ready + "'"}, env);
    const bool up = eventually([&] { return std::filesystem::exists(ready); }, 10s);
    std::filesystem::remove(ready);
    if (!up) throw std::runtime_error("openbox did not start");
  }
}

XServer::~XServer() {
  // The connection is closed while the server still runs, since Xlib exits the process on a broken
  // one. After kill() xvfb_ is -1, and the dead connection is left alone.
  if (dpy_ != nullptr && xvfb_ > 0) XCloseDisplay(dpy_);
  stop(wm_);
  stop(xvfb_);
}

// Takes the server away under its running clients. stop() leaves xvfb_ at -1, which the destructor
// goes by.
void XServer::kill() {
  stop(wm_);
  stop(xvfb_);
  // The connection is dead; leak it rather than let Xlib exit on its error.
}

ClockProcess::ClockProcess(const XServer& x, Options options)
    : ClockProcess(x.display(), std::move(options)) {}

// Starts the program with a private runtime folder that also holds its captured output. The
// environment is the harness's base, then the display settings, then the test's own entries, which
// win.
ClockProcess::ClockProcess(const std::string& display, Options options) {
  char runtime[] = "/tmp/tarvello-e2e-XXXXXX";
  // mkdtemp writes the chosen name over the Xs, hence the writable array.
  if (mkdtemp(runtime) == nullptr) throw std::runtime_error("mkdtemp failed");
  runtimeDir_ = runtime;
  chmod(runtime, 0700);
  errFile_ = runtimeDir_ + "/stderr";
  auto env = baseEnvironment();
  env.push_back("DISPLAY=" + display);
  env.push_back("XDG_RUNTIME_DIR=" + runtimeDir_);
  env.push_back("QT_QPA_PLATFORM=xcb");
  for (auto& e : options.env) {
    // A test's own setting replaces the harness's one of the same name.
    const std::string name = e.substr(0, e.find('=') + 1);
    // The name keeps its '=', so "TZ=" replaces TZ but leaves TZDIR.
    std::erase_if(env, [&](const std::string& have) { return have.starts_with(name); });
    env.push_back(e);
  }
  // With a wrapper, pid_ is the pid the wrapper was started under; it stays the program's own only
  // if the wrapper execs it.
  std::vector<std::string> argv = options.wrapper;
  argv.push_back(options.program);
  for (auto& a : options.args) argv.push_back(a);
  pid_ = spawn(argv, env, -1, errFile_, runtimeDir_ + "/stdout");
}

ClockProcess::~ClockProcess() {
  // Once a status is held the pid has been reaped and may belong to another process, so it is not
  // signalled.
  if (!status_) {
    ::kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::system(("rm -rf " + runtimeDir_).c_str());
}

// Polls every 10 ms until the program ends or the time is up. The status is kept, because waitpid
// hands it out once; later calls return the kept one. The loop looks before it checks the time, so
// a timeout of 0 still looks once.
std::optional<ExitStatus> ClockProcess::waitExit(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      // The number is the exit code after a normal end, and the signal's number otherwise.
      status_ = WIFEXITED(st) ? ExitStatus{true, WEXITSTATUS(st)} : ExitStatus{false, WTERMSIG(st)};
      return status_;
    }
    usleepFor(10ms);
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

// Also reaps a program that has ended, and keeps its status for waitExit and the destructor.
bool ClockProcess::running() { return !waitExit(0ms).has_value(); }

std::string ClockProcess::errors() const { return fileText(errFile_); }

std::string ClockProcess::output() const { return fileText(runtimeDir_ + "/stdout"); }

// A file that cannot be opened reads as empty text, so callers may poll a log that is not there
// yet.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool onPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool FakeWallClock::available() { return access(kFaketimeLibrary, R_OK) == 0; }

// mkstemp reserves a unique name; the descriptor is not needed, as set() replaces the file by
// name.
FakeWallClock::FakeWallClock(const std::string& time) {
  char name[] = "/tmp/tarvello-faketime-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  file_ = name;
  set(time);
}

FakeWallClock::~FakeWallClock() { unlink(file_.c_str()); }

void FakeWallClock::set(const std::string& time) const {
  // Written whole and renamed into place, so the program never reads half a line.
  const std::string next = file_ + ".next";
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // the rename.
  std::ofstream(next) << time << "\n";
  // Both names lie in one folder, so this is a single step: a reader finds either the old time or
  // the new one.
  rename(next.c_str(), file_.c_str());
}

// Adds what makes a program read its wall clock from the file. Without the cache a later set()
// shows at the next clock read; with the monotonic clock left real, timers and timeouts that use
// it keep their true pace.
std::vector<std::string> FakeWallClock::environment(std::vector<std::string> more) const {
  more.push_back(std::string("LD_PRELOAD=") + kFaketimeLibrary);
  more.push_back("FAKETIME_TIMESTAMP_FILE=" + file_);
  more.push_back("FAKETIME_NO_CACHE=1");
  more.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
  return more;
}

// Looks once, and finds a window whether it is mapped or not; waitForWindow also waits for it to
// be viewable.
std::optional<Window> findWindow(Display* dpy, const std::string& title) {
  return findTitled(dpy, DefaultRootWindow(dpy), title);
}

std::optional<Window> waitForWindow(Display* dpy, const std::string& title,
                                    std::chrono::milliseconds timeout) {
  std::optional<Window> found;
  eventually(
      [&] {
        // Searched anew on each try, since a program may replace its window while starting. After
        // a timeout the last window found is still returned, even if it never became viewable.
        found = findTitled(dpy, DefaultRootWindow(dpy), title);
        if (!found) return false;
        XWindowAttributes a;
        return XGetWindowAttributes(dpy, *found, &a) != 0 && a.map_state == IsViewable;
      },
      timeout);
  return found;
}

// The client area's top left corner on the screen, without the window manager's frame.
std::pair<int, int> clientOrigin(Display* dpy, Window w) {
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  return {x, y};
}

std::pair<int, int> clientSize(Display* dpy, Window w) {
  // Zeroed first, so a window that has gone gives 0 by 0.
  XWindowAttributes a{};
  XGetWindowAttributes(dpy, w, &a);
  return {a.width, a.height};
}

// Copies from the root window, so it holds what is on the screen there, including other windows
// that lie on top. The origin is kept, so that pixels can be asked for in screen coordinates.
Capture::Capture(Display* dpy, int x, int y, int width, int height)
    : x0_(x), y0_(y), w_(width), h_(height), px_(static_cast<std::size_t>(width) * height) {
  XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, width, height, AllPlanes, ZPixmap);
  // Also the case when the rectangle reaches beyond the screen.
  if (img == nullptr) throw std::runtime_error("cannot read the screen");
  for (int j = 0; j < height; ++j) {
    // Keeps the low 24 bits, so that pixels compare equal to plain 0xRRGGBB colours.
    for (int i = 0; i < width; ++i) px_[j * width + i] = XGetPixel(img, i, j) & 0xFFFFFFU;
  }
  XDestroyImage(img);
}

std::ostream& operator<<(std::ostream& os, const FaceReading& f) {
  // Reads like "3 bars 25 min 7 s, dots 11", with 1 for a lit dot and 0 for a dark one.
  return os << f.hourBars << " bars " << f.minutes << " min " << f.seconds << " s, dots " << f.dot1
            << f.dot2 << (f.consistent ? "" : " (broken run)");
}

namespace {
constexpr std::uint32_t kRed = 0xFF0000;
// Bottom row first, so that index 0 is the first element to light. Rows are 24 pixels apart, with
// 32 after each third one.
constexpr int kRowTops[12] = {312, 288, 264, 232, 208, 184, 152, 128, 104, 72, 48, 24};

// Lit elements of a column, counted from the bottom; `consistent` drops on a gap.
int litRun(const Capture& c, int x, int yBase, int count, bool& consistent) {
  int lit = 0;
  bool gap = false;
  for (int k = 1; k <= count; ++k) {
    // Samples 8 pixels below the row's top, inside the element and away from its edge.
    const bool on = c.at(x, yBase + kRowTops[k - 1] + 8) == kRed;
    // Lit, lit, dark, lit gives 2 and clears `consistent`: elements above a gap are not counted.
    if (on && gap) consistent = false;
    if (on && !gap) ++lit;
    if (!on) gap = true;
  }
  return lit;
}
}  // namespace

FaceReading readFace(Display* dpy, Window w) {
  const auto [ox, oy] = clientOrigin(dpy, w);
  return readFaceAt(dpy, ox, oy);
}

FaceReading readFaceAt(Display* dpy, int ox, int oy) {
  return readFaceAt(Capture(dpy, ox, oy, 489, 377), ox, oy);
}

// Lets ImageMagick decode the picture: identify gives the size, convert the raw pixels. A file
// whose size cannot be read throws.
Capture Capture::fromFile(const std::string& path) {
  int width = 0, height = 0;
  {
    FILE* p = popen(("identify -format '%w %h' '" + path + "' 2>/dev/null").c_str(), "r");
    if (p == nullptr || fscanf(p, "%d %d", &width, &height) != 2) {
      if (p != nullptr) pclose(p);
      throw std::runtime_error("cannot read the size of " + path);
    }
    pclose(p);
  }
  std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
  FILE* p = popen(("convert '" + path + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
  if (p == nullptr) throw std::runtime_error("cannot convert " + path);
  std::array<unsigned char, 3> rgb{};
  for (auto& pixel : px) {
    // If the data ends early, the remaining pixels stay 0, which is black.
    if (fread(rgb.data(), 1, 3, p) != 3) break;
    // The bytes FF 00 00 become 0xFF0000, the value kRed compares with.
    pixel = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
  }
  pclose(p);
  return Capture(width, height, std::move(px));
}

// Finds where the face lies in a larger picture, such as a compositor's whole output. It picks the
// reference pixels that do not change with the time, then tries each position, row by row from the
// top left, and returns the first that fits.
std::optional<std::pair<int, int>> findFace(const Capture& picture, const Capture& reference) {
  // Every pixel of the reference below the captions that is neither background nor lamp, nor
  // within reach of either: a lit lamp covers the inner edge of its frame, which in the
  // reference may be dark.
  constexpr std::uint32_t kBlack = 0x000000;
  constexpr int kBelowCaptions = 25;
  constexpr int kReach = 2;
  constexpr std::size_t kTolerated = 100;  // one in a hundred
  const auto backgroundOrLamp = [&reference](int x, int y) {
    const std::uint32_t c = reference.at(x, y);
    return c == kBlack || c == kRed;
  };
  const auto nearBackgroundOrLamp = [&](int x, int y) {
    // The neighbourhood is clamped to the picture, so pixels at its edge are judged by the
    // neighbours they have.
    for (int ny = std::max(0, y - kReach); ny <= std::min(reference.height() - 1, y + kReach);
         ++ny) {
      for (int nx = std::max(0, x - kReach); nx <= std::min(reference.width() - 1, x + kReach);
           ++nx) {
        if (backgroundOrLamp(nx, ny)) return true;
      }
    }
    return false;
  };
  struct Fixed {
    int dx, dy;
    std::uint32_t color;
  };
  std::vector<Fixed> fixed;
  for (int y = kBelowCaptions; y < reference.height(); ++y) {
    for (int x = 0; x < reference.width(); ++x) {
      if (!nearBackgroundOrLamp(x, y)) fixed.push_back({x, y, reference.at(x, y)});
    }
  }
  // Nothing to compare would match everywhere; the loop below also relies on fixed[0].
  if (fixed.empty()) return std::nullopt;
  // A picture smaller than the reference leaves no position to try, and the result is empty.
  for (int y = 0; y + reference.height() <= picture.height(); ++y) {
    for (int x = 0; x + reference.width() <= picture.width(); ++x) {
      // One exact comparison throws out most positions cheaply. This pixel gets no tolerance.
      if (picture.at(x + fixed[0].dx, y + fixed[0].dy) != fixed[0].color) continue;
      // A lit dot covers a little of its frame's bevel: a few mismatches are the face's own.
      std::size_t mismatches = 0;
      for (const Fixed& f : fixed) {
        // With 850 fixed pixels, 850 / 100 = 8 mismatches pass and the ninth ends the comparison.
        // Below 100 pixels none is tolerated.
        if (picture.at(x + f.dx, y + f.dy) != f.color && ++mismatches > fixed.size() / kTolerated) {
          break;
        }
      }
      if (mismatches <= fixed.size() / kTolerated) return std::pair{x, y};
    }
  }
  return std::nullopt;
}

// Reads the face by sampling one pixel per element, relative to the face's origin (ox, oy). It
// needs the face at its normal size, unscaled, and lit elements in exactly kRed; other shades
// count as dark.
FaceReading readFaceAt(const Capture& c, int ox, int oy) {
  FaceReading f;
  f.hourBars = litRun(c, ox + 8 + 16 + 50, oy + 8, 12, f.consistent);
  const int tens = litRun(c, ox + 224 + 16 + 50, oy + 8, 5, f.consistent);
  const int ones = litRun(c, ox + 224 + 136 + 50, oy + 8, 9, f.consistent);
  // Three lit tens and seven lit ones make 37.
  f.minutes = 10 * tens + ones;
  bool gap = false;
  // The second dots are 8 pixels apart: the first is sampled at ox + 12, the 59th at ox + 12 + 8 *
  // 58 = ox + 476. Gaps are treated as in litRun.
  for (int n = 1; n <= 59; ++n) {
    const bool on = c.at(ox + 7 + 2 + 8 * (n - 1) + 3, oy + 360 + 4) == kRed;
    if (on && gap) f.consistent = false;
    if (on && !gap) ++f.seconds;
    if (!on) gap = true;
  }
  f.dot1 = c.at(ox + 176 + 8, oy + 160 + 8) == kRed;
  f.dot2 = c.at(ox + 176 + 8, oy + 192 + 8) == kRed;
  return f;
}

std::time_t wallSecond() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

// What the face should read at `t` in zone `tz`. The blinking dots are not set, as they do not
// follow from the time.
FaceReading expectedFace(std::time_t t, const std::string& tz) {
  std::tm tm{};
  inZone(tz, [&] { localtime_r(&t, &tm); });
  FaceReading f;
  // Midnight and noon both light 12 bars; 13 o'clock lights one.
  f.hourBars = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  f.minutes = tm.tm_min;
  // A leap second, 60, shows as 59, since there are 59 dots.
  f.seconds = std::min(tm.tm_sec, 59);
  return f;
}

void movePointer(Display* dpy, int x, int y) {
  XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, x, y);
  // Returns only once the server has moved the pointer.
  XSync(dpy, False);
}

// One entry per thread, with how often it gave up the processor of its own accord, as a thread
// does when it goes to sleep. Threads that end while /proc is being read are left out; a process
// that has gone gives an empty list.
std::vector<ThreadSwitches> voluntarySwitches(pid_t pid) {
  std::vector<ThreadSwitches> threads;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    ThreadSwitches thread{.tid = static_cast<pid_t>(std::stol(task.path().filename().string()))};
    std::getline(std::ifstream(task.path() / "comm"), thread.name);
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      // Matches at the line's start only, so the nonvoluntary count does not qualify. The prefix
      // is 24 characters long.
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
        thread.switches = std::stol(line.substr(24));
        threads.push_back(thread);
      }
    }
  }
  return threads;
}

// Pairs two readings by thread id. If thread 10 went from 5 to 9, thread 11 is new with 3 and
// thread 12 has gone, the result is 4, 3 and 1, and wakeupsSince would add them up to 8.
std::vector<ThreadSwitches> wakeupsBetween(const std::vector<ThreadSwitches>& before,
                                           const std::vector<ThreadSwitches>& after) {
  const auto find = [](const std::vector<ThreadSwitches>& in, pid_t tid) {
    return std::find_if(in.begin(), in.end(),
                        [tid](const ThreadSwitches& t) { return t.tid == tid; });
  };
  std::vector<ThreadSwitches> woke;
  for (const ThreadSwitches& now : after) {
    const auto was = find(before, now.tid);
    // A thread that started in between has no earlier count, so its whole count is new.
    woke.push_back({now.tid, now.name, now.switches - (was == before.end() ? 0 : was->switches)});
  }
  for (const ThreadSwitches& was : before) {
    // The final count of an ended thread can no longer be read; it is entered as 1, so that it
    // still shows.
    if (find(after, was.tid) == after.end()) woke.push_back({was.tid, was.name + " (ended)", 1});
  }
  return woke;
}

long wakeupsSince(const std::vector<ThreadSwitches>& before, pid_t pid) {
  long n = 0;
  for (const ThreadSwitches& t : wakeupsBetween(before, voluntarySwitches(pid))) n += t.switches;
  return n;
}

// Whether the process has a timerfd on the wall clock that is set to an absolute time and is
// cancelled when the clock is stepped. The kernel describes each descriptor in fdinfo. A process
// that cannot be looked at gives false.
bool holdsWallClockTimer(pid_t pid) {
  const std::filesystem::path fdinfo = "/proc/" + std::to_string(pid) + "/fdinfo";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fdinfo, error)) {
    std::ifstream in(entry.path());
    std::string line;
    // Reset for each descriptor: both marks must be on the same one.
    bool realtime = false, wallClockFlags = false;
    while (std::getline(in, line)) {
      // The kernel writes the clock as a number and the settime flags in octal.
      if (line.rfind("clockid:", 0) == 0) realtime = std::stoi(line.substr(8)) == CLOCK_REALTIME;
      if (line.rfind("settime flags:", 0) == 0) {
        const int flags = static_cast<int>(std::stol(line.substr(14), nullptr, 8));
        wallClockFlags = flags == (TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET);
      }
    }
    if (realtime && wallClockFlags) return true;
  }
  return false;
}

// Processor time used so far by the whole process, user and system together, in milliseconds and
// in steps of a clock tick; -1 when it cannot be read.
long cpuMs(pid_t pid) {
  std::string line;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), line);
  // The fields after the name, which may hold spaces and parentheses itself.
  const std::size_t name = line.rfind(')');
  if (name == std::string::npos) return -1;
  // Skips the parenthesis and the space. The first field left is the state, the third of the line,
  // which is why the count starts at 3; 14 and 15 are user and system time.
  std::istringstream fields(line.substr(name + 2));
  std::string field;
  long utime = -1, stime = -1;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  if (utime < 0 || stime < 0) return -1;
  // Multiplied before dividing, to keep the fraction: at 100 ticks a second, 7 ticks are 70 ms.
  return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

// Resident memory in kB, or -1 when the process has gone or has no such line.
long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

namespace {

double realNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::time_t localEpoch(const std::string& local, const std::string& tz) {
  std::tm tm{};
  strptime(local.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
  // Leaves it to mktime to find out whether summer time applies on that date.
  tm.tm_isdst = -1;
  std::time_t t = 0;
  inZone(tz, [&] { t = mktime(&tm); });
  return t;
}

// Suspends the process (SIGSTOP) and waits until /proc says it stands; false if it does not.
bool suspend(pid_t pid) {
  // kill returns before the process has come to a stop, so its state is polled below.
  if (::kill(pid, SIGSTOP) != 0) return false;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const auto end = std::chrono::steady_clock::now() + 1s;
  while (std::chrono::steady_clock::now() < end) {
    std::string line;
    std::getline(std::ifstream(path), line);
    const std::size_t name = line.rfind(')');
    // The state letter stands two characters after the last parenthesis; T means stopped.
    if (name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'T') return true;
    // Kept very short: the time a stop takes widens the range of seconds that runEndurance must
    // accept.
    usleepFor(20us);
  }
  return false;
}

// Position on a twelve-hour dial in seconds: 12:00:05 gives 5 and 1:00:00 gives 3600. Morning and
// afternoon come out alike, as they do on the face.
int dialSeconds(const FaceReading& f) {
  return (f.hourBars % 12) * 3600 + f.minutes * 60 + f.seconds;
}

}  // namespace

// Runs the program on a server of its own under a sped-up wall clock, and checks at intervals that
// the face shows the right time and how much memory is in use. If no window appears, the report
// holds just the program's error output.
EnduranceReport runEndurance(const EnduranceRun& run) {
  EnduranceReport report;
  XServer x;
  const std::time_t start = localEpoch(run.start, run.tz);
  // Taken before the spawn; together with `shown`, taken once the window is up, it encloses the
  // instant the fake clock started.
  const double began = realNow();
  ClockProcess clock(x, {.env = {"TZ=" + run.tz, std::string("LD_PRELOAD=") + kFaketimeLibrary,
                                 "FAKETIME=@" + run.start + " x" + std::to_string(run.rate),
                                 "FAKETIME_DONT_FAKE_MONOTONIC=1"}});
  const auto w = waitForWindow(x.connection(), "Tarvello - created by Kestrun - v1.1");
  const double shown = realNow();
  if (!w) {
    report.errors = clock.errors();
    return report;
  }
  // The fake clock runs from when libfaketime starts in the program, at some real instant t0
  // between the spawn and the window: fake(r) = start + (r - t0) * rate. The program is stopped
  // while its face is read, so the face is the time of the instant it was stopped, less a
  // repaint's lag. The first face fixes t0 that closely; every later face must be the time of
  // its own stop, give or take the two stops' spans and the drawing lag.
  const double repaintLag = std::chrono::duration<double>(run.drawingLag).count();
  std::optional<std::pair<double, double>> t0;  // earliest and latest
  // Tries the whole seconds from `from` rounded down to `to` rounded up, and returns the first
  // whose face is the one read: 10.3 to 12.1 tries 10, 11, 12 and 13. The range must stay below
  // twelve hours, after which faces repeat.
  const auto matchIn = [&](double from, double to, const FaceReading& face) {
    for (auto t = static_cast<std::time_t>(std::floor(from));
         t <= static_cast<std::time_t>(std::ceil(to)); ++t) {
      if (dialSeconds(expectedFace(t, run.tz)) == dialSeconds(face)) return std::optional(t);
    }
    return std::optional<std::time_t>();
  };
  const auto end = std::chrono::steady_clock::now() + run.realDuration;
  const auto warm = std::chrono::steady_clock::now() + run.warmUp;
  bool warmed = false;
  while (std::chrono::steady_clock::now() < end && clock.running()) {
    usleepFor(run.every);
    // Together with `after` it encloses the instant the program came to a stop.
    const double before = realNow();
    const bool stopped = suspend(clock.pid());
    const double after = realNow();
    FaceReading face;
    bool read = stopped;
    try {
      if (stopped) face = readFace(x.connection(), *w);
    } catch (const std::exception&) {
      // Swallowed here so that the SIGCONT below is reached; otherwise the program would stay
      // stopped.
      read = false;
    }
    ::kill(clock.pid(), SIGCONT);
    if (!read) continue;
    // The fake seconds the face may show: at first, for any t0 the spawn and window allow.
    const double earliestT0 = t0 ? t0->first : began, latestT0 = t0 ? t0->second : shown;
    // The earliest fake time pairs the earlier instant with the latest t0, and `to` does the
    // reverse. At rate 60, with `before` 100, lag 0.1 and latest t0 90, `from` is start + 9.9 * 60
    // = start + 594.
    const double from = static_cast<double>(start) + (before - repaintLag - latestT0) * run.rate;
    const double to = static_cast<double>(start) + (after - earliestT0) * run.rate;
    const std::optional<std::time_t> seen = matchIn(from, to, face);
    ++report.checkpoints;
    // The first checkpoint is left out, as its range still includes the whole start-up time.
    if (t0) report.windowSeconds = std::max(report.windowSeconds, to - from);
    if (!seen || !face.consistent) {
      std::ostringstream s;
      s << "face " << face << ", clock between "
        << expectedFace(static_cast<std::time_t>(from), run.tz) << " and "
        << expectedFace(static_cast<std::time_t>(to), run.tz);
      report.wrong.push_back(s.str());
    } else if (!t0) {
      // The face showed second `seen` at some instant of the reading: t0 lies in that range.
      const double shownFor = static_cast<double>(*seen - start);
      // A second stays on the face for 1 / rate real seconds. At rate 10, with shownFor 50,
      // `before` 105, lag 0.1 and `after` 105.05, t0 lies between 104.9 - 5.1 = 99.8 and 105.05 -
      // 5 = 100.05.
      t0 = std::pair(before - repaintLag - (shownFor + 1) / run.rate, after - shownFor / run.rate);
    }
    const long rss = residentKb(clock.pid());
    // The first reading after the warm-up is the baseline, so memory taken while starting does not
    // count as growth.
    if (!warmed && std::chrono::steady_clock::now() >= warm) {
      warmed = true;
      report.rssAfterWarmUpKb = rss;
    }
    if (warmed) report.rssMaxKb = std::max(report.rssMaxKb, rss);
  }
  report.survived = clock.running();
  report.onWallClockTimer = holdsWallClockTimer(clock.pid());
  report.errors = clock.errors();
  return report;
}

// Reads a property's 32-bit items, whatever its type: WM_STATE, for one, is not of type CARDINAL.
// An absent property, or one of another item size, gives an empty list.
std::vector<long> cardinals(Display* dpy, Window w, const char* property) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(dpy, w, atom(dpy, property), 0, 1 << 20, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      // Xlib hands over 32-bit items as longs, even where a long has 64 bits.
      const auto* items = reinterpret_cast<const long*>(data);
      out.assign(items, items + count);
    }
    XFree(data);
  }
  return out;
}

// Sends `target` a message about the window `about`. At most five values are carried; missing ones
// are 0.
void sendClientMessage(Display* dpy, Window target, Window about, const char* type,
                       std::vector<long> data, bool toRoot) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = about;
  e.xclient.message_type = atom(dpy, type);
  e.xclient.format = 32;
  for (std::size_t i = 0; i < data.size() && i < 5; ++i) e.xclient.data.l[i] = data[i];
  // The window manager holds these masks on the root window, and that is how requests reach it.
  // With no mask, the event goes to the client that created the target.
  XSendEvent(dpy, target, False,
             toRoot ? (SubstructureRedirectMask | SubstructureNotifyMask) : NoEventMask, &e);
  // Sends the request off without waiting for its effect; callers poll for that.
  XFlush(dpy);
}

}  // namespace harness
