// The kernel's wall-clock timer (timerfd), and a stand-in where there is none.
#include "timer_fd.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#if defined(__linux__)
#include <sys/prctl.h>
#include <sys/timerfd.h>
#endif

namespace {

timespec wallClockNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts;
}

#if defined(__linux__)
constexpr unsigned long kTimerSlackNs = 1;

class LinuxTimerFd final : public TimerFd {
 public:
  LinuxTimerFd() : fd_(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {
    // The kernel may wake a thread up to its timer slack (50 µs by default) late, to gather
    // wakeups; at a few wakeups a second there is nothing to gather, and the second shows late.
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
  }
  ~LinuxTimerFd() override {
    if (fd_ >= 0) ::close(fd_);
  }
  LinuxTimerFd(const LinuxTimerFd&) = delete;
  LinuxTimerFd& operator=(const LinuxTimerFd&) = delete;

  [[nodiscard]] int descriptor() const override { return fd_; }

  bool armAt(timespec wallTime) override {
    const itimerspec once{{0, 0}, wallTime};
    return timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &once, nullptr) == 0;
  }

  ReadResult read() override {
    std::uint64_t expirations = 0;
    if (::read(fd_, &expirations, sizeof expirations) == sizeof expirations) {
      return ReadResult::Expired;
    }
    if (errno == ECANCELED) return ReadResult::ClockSet;
    if (errno == EAGAIN || errno == EINTR) return ReadResult::NothingYet;
    return ReadResult::Failed;
  }

  [[nodiscard]] timespec now() const override { return wallClockNow(); }

 private:
  int fd_;
};
#endif

class NoTimerFd final : public TimerFd {
 public:
  [[nodiscard]] int descriptor() const override { return -1; }
  bool armAt(timespec /*wallTime*/) override { return false; }
  ReadResult read() override { return ReadResult::Failed; }
  [[nodiscard]] timespec now() const override { return wallClockNow(); }
};

}  // namespace

std::unique_ptr<TimerFd> systemTimerFd() {
#if defined(__linux__)
  auto timer = std::make_unique<LinuxTimerFd>();
  if (timer->descriptor() >= 0) return timer;
#endif
  return std::make_unique<NoTimerFd>();
}
