#pragma once
// A kernel of the test's own behind the wall-clock timer: its clock, a descriptor the test makes
// readable, and what the timer asked of it.

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include "timer_fd.h"

namespace tarvello::support {

// What the timer's system calls see: a wall clock, a readable descriptor the test sets off
// (an eventfd) and the instants the timer was armed for.
struct FakeKernel {
  timespec now{1000, 300'000'000};
  TimerFd::ReadResult nextRead = TimerFd::ReadResult::Expired;
  bool armSucceeds = true;
  bool hasTimer = true;
  std::vector<timespec> armed;
  std::optional<timespec> nowAfterArming;  // the clock set between the reading and the arming
  int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

  ~FakeKernel() { ::close(fd); }
  void fire(TimerFd::ReadResult result) {
    nextRead = result;
    const std::uint64_t one = 1;
    ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  }
};

class FakeTimerFd final : public TimerFd {
 public:
  explicit FakeTimerFd(FakeKernel& k) : k_(k) {}
  [[nodiscard]] int descriptor() const override { return k_.hasTimer ? k_.fd : -1; }
  bool armAt(timespec wallTime) override {
    k_.armed.push_back(wallTime);
    if (k_.nowAfterArming) k_.now = *std::exchange(k_.nowAfterArming, std::nullopt);
    return k_.armSucceeds;
  }
  ReadResult read() override {
    std::uint64_t count = 0;
    if (::read(k_.fd, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) {
      return ReadResult::NothingYet;
    }
    return k_.nextRead;
  }
  [[nodiscard]] timespec now() const override { return k_.now; }

 private:
  FakeKernel& k_;
};

}  // namespace tarvello::support
