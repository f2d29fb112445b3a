// The window asleep while nobody can see it, and waking to the face of now and the blink's phase.
#include <QElapsedTimer>
#include <QTest>
#include <chrono>

#include "window_fixture.h"

namespace tarvello::support {
namespace {

using namespace std::chrono_literals;

// The instant sleeping and waking read: the test moves it, the timers run on real time.
std::chrono::steady_clock::time_point& steadyNow() {
  static std::chrono::steady_clock::time_point now;
  return now;
}

class Sleep : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    steadyNow() = std::chrono::steady_clock::now();
    window->widgets().setSteadyClock([] { return steadyNow(); });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Out of sight, as a minimised window or one on another desktop is.
  void hideFromSight() {
    window->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->widgets().isAsleep(); }, 2000));
  }
  void bringBack() {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_FALSE(window->widgets().isAsleep());
  }
  [[nodiscard]] bool dotsLit() const {
    const bool first = window->widgets().isLit(element(Group::Dots, 1));
    EXPECT_EQ(first, window->widgets().isLit(element(Group::Dots, 2)));
    return first;
  }
  [[nodiscard]] const Face& face() const { return window->clockFace().face(); }
};

TEST_F(Sleep, OutOfSightNoTimerRunsAndTheFaceStandsThenShowsNowAtOnce) {
  showTime({10, 0, 0}, false);
  hideFromSight();
  for (std::size_t i = 0; i < kTimers.size(); ++i) {
    EXPECT_FALSE(window->widgets().isTimerActive(static_cast<TimerId>(i))) << kTimers[i].name;
  }
  clock.time = {11, 30, 15};
  QTest::qWait(1200);
  EXPECT_EQ(face().litCount(Group::Hours), 10);
  EXPECT_EQ(face().litCount(Group::Seconds), 0);
  EXPECT_FALSE(dotsLit()) << "a blink tick ran asleep";

  bringBack();
  // Woken by the exposure itself, before anything else is handled.
  EXPECT_EQ(face().litCount(Group::Hours), 11);
  EXPECT_EQ(face().litCount(Group::MinuteTens), 3);
  EXPECT_EQ(face().litCount(Group::MinuteOnes), 0);
  EXPECT_EQ(face().litCount(Group::Seconds), 15);
  EXPECT_EQ(window->clockFace().timeText(), "11:30:15");
  EXPECT_TRUE(window->widgets().isTimerActive(TimerId::Refresh));
  EXPECT_NE(window->widgets().isTimerActive(TimerId::LightDots),
            window->widgets().isTimerActive(TimerId::DarkenDots));
}

// What the two timers would have reached, each half a whole period from the handler before it.
struct BlinkCase {
  const char* name;
  std::chrono::milliseconds asleepFor;  // from the dots going dark
  bool lit;
  std::chrono::milliseconds periodLeft;  // of the one timer enabled
};

void PrintTo(const BlinkCase& c, std::ostream* os) { *os << c.name; }

class BlinkAfterSleep : public Sleep, public ::testing::WithParamInterface<BlinkCase> {};

TEST_P(BlinkAfterSleep, IsInThePhaseTheTimersWouldHaveReached) {
  window->clockFace().darkenDots();
  hideFromSight();
  steadyNow() += GetParam().asleepFor;
  bringBack();
  EXPECT_EQ(dotsLit(), GetParam().lit);
  const TimerId running = GetParam().lit ? TimerId::DarkenDots : TimerId::LightDots;
  const TimerId stopped = GetParam().lit ? TimerId::LightDots : TimerId::DarkenDots;
  EXPECT_TRUE(face().isEnabled(running));
  EXPECT_FALSE(face().isEnabled(stopped));
  ASSERT_TRUE(window->widgets().isTimerActive(running));
  EXPECT_FALSE(window->widgets().isTimerActive(stopped));
  const auto left = window->widgets().periodicTimer(running).remainingTimeAsDuration();
  // Real time runs on between the dots going dark and the sleep, and after waking: on a busy
  // machine tens of milliseconds.
  EXPECT_NEAR(left.count(), GetParam().periodLeft.count(), 60);
}

INSTANTIATE_TEST_SUITE_P(Phases, BlinkAfterSleep,
                         ::testing::Values(BlinkCase{"WithinTheFirstHalf", 200ms, false, 300ms},
                                           BlinkCase{"OneHalfOn", 700ms, true, 300ms},
                                           BlinkCase{"AWholeCycleOn", 1200ms, false, 300ms},
                                           BlinkCase{"ThreeHalvesOn", 1750ms, true, 250ms},
                                           BlinkCase{"AnHourOnDark", 3'600'200ms, false, 300ms},
                                           BlinkCase{"AnHourAndAHalfOn", 3'600'700ms, true, 300ms}),
                         [](const auto& info) { return std::string(info.param.name); });

// Asleep from before the first pair of blink ticks, with both timers still enabled.
TEST_F(Sleep, BeforeTheFirstPairBothTimersWaitAndAfterItTheDotsAreDark) {
  makeWindow();
  window->widgets().setSteadyClock([] { return steadyNow(); });
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  hideFromSight();
  bringBack();
  EXPECT_TRUE(window->widgets().isTimerActive(TimerId::LightDots));
  EXPECT_TRUE(window->widgets().isTimerActive(TimerId::DarkenDots));

  hideFromSight();
  steadyNow() += 600ms;
  bringBack();
  // Timer1's handler, then Timer2's: dark, with Timer1 a period from the pair.
  EXPECT_FALSE(dotsLit());
  EXPECT_TRUE(window->widgets().isTimerActive(TimerId::LightDots));
  EXPECT_FALSE(window->widgets().isTimerActive(TimerId::DarkenDots));
  EXPECT_LE(window->widgets().periodicTimer(TimerId::LightDots).remainingTimeAsDuration(), 500ms);
}

// The first period after waking is what was left of one; those after it are whole.
TEST_F(Sleep, AfterTheCutPeriodTheBlinkGoesOnInWholePeriods) {
  window->clockFace().darkenDots();
  hideFromSight();
  steadyNow() += 350ms;
  bringBack();
  ASSERT_FALSE(dotsLit());
  QElapsedTimer sinceWaking;
  sinceWaking.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dotsLit(); }, 1000));
  EXPECT_LT(sinceWaking.elapsed(), 400) << "the first period was not cut";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dotsLit(); }, 1000));
  EXPECT_GE(sinceWaking.elapsed(), 600) << "the second half was cut too";
  for (const TimerId t : {TimerId::LightDots, TimerId::DarkenDots}) {
    EXPECT_EQ(window->widgets().periodicTimer(t).intervalAsDuration(), kBlinkPeriod);
  }
}

}  // namespace
}  // namespace tarvello::support
