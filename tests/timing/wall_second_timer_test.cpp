// The refresh timer on a kernel of the test's own: what it does with each thing a read can say.
#include <QSignalSpy>
#include <QTest>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "elements.h"
#include "fake_timer_fd.h"
#include "refresh_instants.h"
#include "wall_second_timer.h"

namespace tarvello::support {
namespace {

bool operator==(timespec a, timespec b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

class WallTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    timer.start();
    ASSERT_EQ(kernel.armed.size(), 1U);
    EXPECT_TRUE(kernel.armed.back() == (timespec{1001, 0}));
    EXPECT_EQ(ticks.count(), 0) << "the first tick waits for the event loop";
    QCoreApplication::processEvents();
    ASSERT_EQ(ticks.count(), 1) << "one tick as the event loop starts";
    ticks.clear();
  }

  FakeKernel kernel;
  WallSecondTimer timer{std::make_unique<FakeTimerFd>(kernel), kRefreshPeriod};
  QSignalSpy ticks{&timer, &WallSecondTimer::timeout};
};

struct ReadCase {
  const char* name;
  TimerFd::ReadResult read;
  timespec now;
  bool ticks;
  std::size_t arms;  // how often it is armed after the read (0 or 1)
  timespec armedFor;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class WhatAReadSays : public WallTimer, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(WhatAReadSays, TicksAndRearmsAsItShould) {
  const ReadCase& c = GetParam();
  kernel.now = c.now;
  kernel.fire(c.read);
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks.count(), c.ticks ? 1 : 0);
  ASSERT_EQ(kernel.armed.size(), 1 + c.arms);
  if (c.arms > 0) {
    EXPECT_EQ(kernel.armed.back().tv_sec, c.armedFor.tv_sec);
    EXPECT_EQ(kernel.armed.back().tv_nsec, c.armedFor.tv_nsec);
  }
  EXPECT_TRUE(timer.followsWallClock());
}

using R = TimerFd::ReadResult;
INSTANTIATE_TEST_SUITE_P(
    Reads, WhatAReadSays,
    ::testing::Values(
        ReadCase{"ExpiredOnTheSecond", R::Expired, {1001, 0}, true, 1, {1002, 0}},
        ReadCase{"ExpiredLate", R::Expired, {1001, 400'000'000}, true, 1, {1002, 0}},
        ReadCase{"ExpiredLateByManySeconds", R::Expired, {1060, 5}, true, 1, {1061, 0}},
        // A timer that fired early: the second has not begun, so the face cannot have changed.
        ReadCase{"ExpiredEarly", R::Expired, {1000, 999'999'000}, false, 1, {1001, 0}},
        // Put back without the kernel's word (as a faked clock is): the face is brought up too.
        ReadCase{"ExpiredAfterTheClockWentBack", R::Expired, {500, 0}, true, 1, {501, 0}},
        // The wall clock was set: the kernel cancels the timer and the face is brought up at once.
        ReadCase{"ClockSetForward", R::ClockSet, {5000, 250'000'000}, true, 1, {5001, 0}},
        ReadCase{"ClockSetBack", R::ClockSet, {10, 0}, true, 1, {11, 0}},
        ReadCase{"ClockSetWithinTheSecond", R::ClockSet, {1000, 700'000'000}, true, 1, {1001, 0}},
        ReadCase{"NothingToRead", R::NothingYet, {1001, 0}, false, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The kernel cancels only for settings after the arming; one just before must not leave the timer
// armed for a second the clock will take hours to reach.
TEST_F(WallTimer, AClockPutBackWhileArmingIsCaughtAtOnce) {
  kernel.now = {1001, 0};
  kernel.nowAfterArming = timespec{40, 500'000'000};
  kernel.fire(R::Expired);
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks.count(), 1);
  ASSERT_EQ(kernel.armed.size(), 3U);
  EXPECT_TRUE(kernel.armed[1] == (timespec{1002, 0}));
  EXPECT_TRUE(kernel.armed[2] == (timespec{41, 0}));
}

// A wall clock that stands still (as a faked one can) while the kernel keeps firing for the
// instant it was armed for: no arming again and again, a few looks a second, and the new second
// shown soon after the clock moves on.
TEST_F(WallTimer, AClockThatStandsStillIsWaitedForWithoutSpinning) {
  kernel.now = {1000, 300'000'000};
  for (int expiry = 0; expiry < 50; ++expiry) {
    kernel.fire(R::Expired);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(ticks.count(), 0);
  EXPECT_EQ(kernel.armed.size(), 2U) << "armed again for the same instant more than once";
  QTest::qWait(600);
  EXPECT_EQ(ticks.count(), 0);
  EXPECT_EQ(kernel.armed.size(), 2U);
  kernel.now = {1001, 1'000};
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() == 1; }, 400));
  EXPECT_TRUE(kernel.armed.back() == (timespec{1002, 0}));
  EXPECT_TRUE(timer.followsWallClock());
}

TEST_F(WallTimer, AFailedReadFallsBackToThePeriodAndKeepsTicking) {
  kernel.fire(R::Failed);
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks.count(), 1);
  EXPECT_FALSE(timer.followsWallClock());
  EXPECT_TRUE(timer.fallbackTimer().isActive());
  EXPECT_TRUE(ticks.wait(1000));
}

TEST_F(WallTimer, AStoppedTimerDeliversNothing) {
  timer.stop();
  kernel.fire(R::Expired);
  kernel.now = {1001, 0};
  QTest::qWait(20);
  EXPECT_EQ(ticks.count(), 0);
  EXPECT_FALSE(timer.isActive());
}

TEST(WallTimerStart, StoppedBeforeTheLoopRunsItDeliversNoFirstTick) {
  FakeKernel kernel;
  WallSecondTimer timer(std::make_unique<FakeTimerFd>(kernel), kRefreshPeriod);
  QSignalSpy ticks(&timer, &WallSecondTimer::timeout);
  timer.start();
  timer.stop();
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks.count(), 0);
}

// The system's own timer, with what it asks of the kernel written down.
class RecordingTimerFd final : public TimerFd {
 public:
  RecordingTimerFd(std::unique_ptr<TimerFd> real, std::vector<timespec>& armed)
      : real_(std::move(real)), armed_(armed) {}
  [[nodiscard]] int descriptor() const override { return real_->descriptor(); }
  bool armAt(timespec wallTime) override {
    armed_.push_back(wallTime);
    return real_->armAt(wallTime);
  }
  ReadResult read() override { return real_->read(); }
  [[nodiscard]] timespec now() const override { return real_->now(); }

 private:
  std::unique_ptr<TimerFd> real_;
  std::vector<timespec>& armed_;
};

// After the first tick, each is asked of the kernel for the next whole second, and none comes
// before the second it was armed for.
TEST(SystemWallTimer, IsArmedForEachWholeSecondAndTicksWhenItBegins) {
  std::vector<timespec> armed;
  WallSecondTimer timer(std::make_unique<RecordingTimerFd>(systemTimerFd(), armed), kRefreshPeriod);
  ASSERT_TRUE(timer.followsWallClock());
  std::vector<std::pair<timespec, std::size_t>> ticks;  // when, and how many armings before
  QObject::connect(&timer, &WallSecondTimer::timeout, [&] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    ticks.emplace_back(now, armed.size());
  });
  timespec started{};
  clock_gettime(CLOCK_REALTIME, &started);
  timer.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 3; }, 10000));
  ASSERT_GE(armed.size(), 3U);
  EXPECT_GT(armed[0].tv_sec, started.tv_sec - 1);
  for (std::size_t i = 0; i < armed.size(); ++i) {
    EXPECT_EQ(armed[i].tv_nsec, 0) << "arming " << i << " is not on a whole second";
    // The next second, or the same one again after an expiry the clock did not yet agree with.
    if (i > 0) {
      const auto step = armed[i].tv_sec - armed[i - 1].tv_sec;
      EXPECT_TRUE(step == 0 || step == 1) << "arming " << i << " steps " << step << " s";
    }
  }
  // A tick re-arms before it is delivered: the arming before last is the one that expired.
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    const auto& [at, armingsBefore] = ticks[i];
    ASSERT_GE(armingsBefore, 2U);
    EXPECT_TRUE(hasReached(at, armed[armingsBefore - 2])) << "tick " << i << " came early";
    EXPECT_FALSE(hasReached(at, armed[armingsBefore - 1])) << "tick " << i << " armed for the past";
  }
}

}  // namespace
}  // namespace tarvello::support
