#pragma once
// The system calls of a timer on the wall clock, behind an interface tests can fake.

#include <ctime>
#include <memory>

// The few system calls of a timer on the wall clock, behind an interface so that a test can
// hand the timer what the kernel would: an expiry, a clock that was set, a failure.
class TimerFd {
 public:
  enum class ReadResult {
    Expired,
    ClockSet,  // the wall clock was set (stepped) since the timer was armed
    NothingYet,
    Failed,
  };

  virtual ~TimerFd() = default;
  // The descriptor to watch for reading, or -1 where no such timer can be had.
  [[nodiscard]] virtual int descriptor() const = 0;
  // Arms the timer to expire once at `wallTime`, and to report a setting of the wall clock.
  virtual bool armAt(timespec wallTime) = 0;
  virtual ReadResult read() = 0;
  [[nodiscard]] virtual timespec now() const = 0;
};

// The system's own: a timerfd on CLOCK_REALTIME (Linux); elsewhere, or when the kernel refuses
// one, descriptor() is -1.
std::unique_ptr<TimerFd> systemTimerFd();
