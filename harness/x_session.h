#pragma once
// The real program in X servers of the caller's own, and its face read from the screen.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace harness {

using namespace std::chrono_literals;

// Starts a program in a process group of its own with exactly `env`, stdin and the other
// descriptors closed (but `keepFd`), stdout and stderr to the files named. It is killed when the
// caller's thread ends, however it ends.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int keepFd = -1, const std::string& errFile = "/dev/null",
            const std::string& outFile = "/dev/null");
// PATH, HOME and a session bus that cannot exist.
std::vector<std::string> baseEnvironment();
// Kills a process and its group and waits for it.
void stop(pid_t& pid);
// What a file holds; empty when it cannot be read.
std::string fileText(const std::string& path);
// Whether a command is installed.
bool onPath(const std::string& tool);

// An X server of the test's own on a free display, optionally with a window manager.
class XServer {
 public:
  explicit XServer(bool withWindowManager = false);
  // With a screen of `screen` ("WxHxDEPTH") and the resources a desktop would load ("Xft.dpi:
  // 192\n"), for programs that start after it.
  XServer(bool withWindowManager, const std::string& screen, const std::string& resources);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  [[nodiscard]] const std::string& display() const { return display_; }
  [[nodiscard]] Display* connection() const { return dpy_; }
  [[nodiscard]] Window root() const { return DefaultRootWindow(dpy_); }
  [[nodiscard]] pid_t pid() const { return xvfb_; }
  // Ends the server, as when it dies under its clients.
  void kill();

 private:
  pid_t xvfb_ = -1;
  pid_t wm_ = -1;
  std::string display_;
  Display* dpy_ = nullptr;
};

struct ExitStatus {
  bool exited = false;  // false: ended by a signal
  int code = -1;        // exit status, or the signal
};

// The real program, with an environment the test chooses.
class ClockProcess {
 public:
  struct Options {
    std::vector<std::string> env;      // NAME=value, added to DISPLAY and a private runtime folder
    std::vector<std::string> args;     // after the program
    std::vector<std::string> wrapper;  // a command that runs the program (unshare, say)
    std::string program = TARVELLO_BINARY;  // another program to measure beside it
  };
  ClockProcess(const XServer& x, Options options);
  // On another display server (DISPLAY as given, perhaps empty; the rest from `options`).
  ClockProcess(const std::string& display, Options options);
  ~ClockProcess();
  ClockProcess(const ClockProcess&) = delete;
  ClockProcess& operator=(const ClockProcess&) = delete;

  [[nodiscard]] pid_t pid() const { return pid_; }
  std::optional<ExitStatus> waitExit(std::chrono::milliseconds timeout);
  [[nodiscard]] bool running();
  [[nodiscard]] std::string errors() const;  // what it wrote to stderr
  [[nodiscard]] std::string output() const;  // what it wrote to stdout

 private:
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  std::string errFile_;
  std::string runtimeDir_;
};

// The window with this title, mapped or not.
std::optional<Window> findWindow(Display* dpy, const std::string& title);
// The top-level window with this title, once it is mapped.
std::optional<Window> waitForWindow(Display* dpy, const std::string& title,
                                    std::chrono::milliseconds timeout = 10s);
// The client area's top-left on the screen.
std::pair<int, int> clientOrigin(Display* dpy, Window w);
std::pair<int, int> clientSize(Display* dpy, Window w);

// A wall clock of the test's choosing for the program (libfaketime): a time in libfaketime's
// forms ("2026-12-18 03:04:05" stands still, "@2026-03-28 12:00:00 x60" runs sixty times fast),
// changeable while it runs. Monotonic time stays real, so the program's timers do too.
class FakeWallClock {
 public:
  static bool available();
  explicit FakeWallClock(const std::string& time);
  ~FakeWallClock();
  FakeWallClock(const FakeWallClock&) = delete;
  FakeWallClock& operator=(const FakeWallClock&) = delete;

  void set(const std::string& time) const;
  // The program's environment: these settings and `more`.
  [[nodiscard]] std::vector<std::string> environment(std::vector<std::string> more) const;

 private:
  std::string file_;
};

// A piece of the screen, as 0xRRGGBB.
class Capture {
 public:
  Capture(Display* dpy, int x, int y, int width, int height);
  // A picture read from a file (through ImageMagick), its top-left at 0,0.
  static Capture fromFile(const std::string& path);
  [[nodiscard]] int width() const { return w_; }
  [[nodiscard]] int height() const { return h_; }
  [[nodiscard]] std::uint32_t at(int x, int y) const { return px_[(y - y0_) * w_ + (x - x0_)]; }

 private:
  Capture(int width, int height, std::vector<std::uint32_t> px)
      : x0_(0), y0_(0), w_(width), h_(height), px_(std::move(px)) {}
  int x0_, y0_, w_, h_;
  std::vector<std::uint32_t> px_;
};

// What the face shows, read from the screen.
struct FaceReading {
  int hourBars = 0, minutes = 0, seconds = 0;
  bool dot1 = false, dot2 = false;
  bool consistent = true;  // every group a run from its first element
  friend bool operator==(const FaceReading&, const FaceReading&) = default;
};
std::ostream& operator<<(std::ostream& os, const FaceReading& f);
FaceReading readFace(Display* dpy, Window w);
// The same, for a client area whose top-left is known.
FaceReading readFaceAt(Display* dpy, int left, int top);
FaceReading readFaceAt(const Capture& picture, int left, int top);
// Where a face's client area lies in a picture: found by the parts of the face that never
// change (frames, captions, the minutes picture), as the reference picture of a face shows them.
std::optional<std::pair<int, int>> findFace(const Capture& picture, const Capture& reference);

// What the face should show at `t` in the zone `tz`: hour on the 12-hour dial, minutes, seconds.
FaceReading expectedFace(std::time_t t, const std::string& tz);
// The wall clock's second as the clock reads it (CLOCK_REALTIME). time() comes from the kernel's
// coarse clock, which may still say the last second when the face has turned.
std::time_t wallSecond();

void usleepFor(std::chrono::microseconds d);

// Polls `probe` until it is true or the time is up.
template <typename Probe>
bool eventually(Probe probe, std::chrono::milliseconds timeout = 5s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (probe()) return true;
    usleepFor(20ms);
  }
  return probe();
}

// Whether the process holds a timer on the wall clock armed to expire at a whole second and to
// report settings of the clock (a timerfd on CLOCK_REALTIME, TFD_TIMER_ABSTIME and
// TFD_TIMER_CANCEL_ON_SET), as the clock's refresh timer is unless it fell back to a period.
bool holdsWallClockTimer(pid_t pid);

// Moves the pointer, as a user's hand would.
void movePointer(Display* dpy, int x, int y);

// Voluntary context switches (the times it went to sleep and was woken) of each thread of a
// process, read at one moment; empty when /proc cannot say.
struct ThreadSwitches {
  pid_t tid = 0;
  std::string name;
  long switches = 0;
};
std::vector<ThreadSwitches> voluntarySwitches(pid_t pid);

// Each thread's wakeups from one reading to a later one. A thread that started since counts all
// its switches; one that ended counts one, the wakeup it ended on, since what it did before went
// with it (a plain sum of the counts would fall, and hide the others' wakeups).
std::vector<ThreadSwitches> wakeupsBetween(const std::vector<ThreadSwitches>& before,
                                           const std::vector<ThreadSwitches>& after);
// The process's wakeups since `before`, all threads.
long wakeupsSince(const std::vector<ThreadSwitches>& before, pid_t pid);

// CPU time a process has used so far, user and system, in ms (at the scheduler tick's
// resolution); -1 when /proc cannot say.
long cpuMs(pid_t pid);

// Resident memory of a process, in kB.
long residentKb(pid_t pid);

// A day (or part of one) compressed: the program under a wall clock that runs `rate` times fast
// from `start` (local time in `tz`, "YYYY-MM-DD hh:mm:ss"), its face read at checkpoints and its
// resident memory sampled. Monotonic time stays real, so its timers do.
struct EnduranceRun {
  std::string start;
  std::string tz;
  int rate = 60;
  std::chrono::milliseconds realDuration{10'000};
  std::chrono::milliseconds every{500};
  std::chrono::milliseconds warmUp{2'000};
  // How long after a fake second begins its face may still show the one before: the clock's
  // drawing time, tens of milliseconds on a machine busy with other work.
  std::chrono::milliseconds drawingLag{25};
};
struct EnduranceReport {
  int checkpoints = 0;
  std::vector<std::string> wrong;  // checkpoints whose face was not the time
  long rssAfterWarmUpKb = 0, rssMaxKb = 0;
  std::string errors;  // what the program printed
  bool survived = false;
  bool onWallClockTimer = false;  // still held its wall-clock timer at the end
  double windowSeconds = 0;       // the widest span of fake seconds a later face was accepted in
  [[nodiscard]] long growthKb() const { return rssMaxKb - rssAfterWarmUpKb; }
};
EnduranceReport runEndurance(const EnduranceRun& run);

// Reads a window property of 32-bit items.
std::vector<long> cardinals(Display* dpy, Window w, const char* property);
void sendClientMessage(Display* dpy, Window target, Window about, const char* type,
                       std::vector<long> data, bool toRoot);

}  // namespace harness
