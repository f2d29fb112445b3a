// The blink on timers of the test's own: halves, hand-overs and periods.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "clock_face.h"
#include "fake_face.h"

namespace tarvello {
namespace {

// Timers on a virtual clock, with the behaviour the face relies on: enabling a stopped timer
// starts a full period from that moment, a disabled one delivers nothing, an enabled one ticks
// one period after the other. Times are in microseconds.
class VirtualTimers : public FaceBackend {
 public:
  void showElement(ElementId e, bool visible) override { visible_[e.index] = visible; }
  void setLabelText(LabelId, std::string_view) override {}
  void enableTimer(TimerId t, bool enabled) override {
    due_[index(t)] = enabled ? std::optional<long>(now + period(t)) : std::nullopt;
  }

  // The timers start as their handlers are attached, one a moment after the other.
  void attach() {
    for (std::size_t i = 0; i < due_.size(); ++i) due_[i] = now + period(TimerId(i)) + long(i);
  }
  [[nodiscard]] bool enabled(TimerId t) const { return due_[index(t)].has_value(); }
  [[nodiscard]] std::optional<long> due(TimerId t) const { return due_[index(t)]; }
  [[nodiscard]] bool dot(int k) const { return visible_[element(Group::Dots, k).index]; }

  // Delivers one tick of `t` at the current time, as the event loop would.
  void deliver(ClockFace& form, TimerId t) {
    due_[index(t)] = *due_[index(t)] + period(t);  // a repeating timer's next period
    switch (t) {
      case TimerId::LightDots:
        form.lightDots();
        break;
      case TimerId::DarkenDots:
        form.darkenDots();
        break;
      case TimerId::Refresh:
        form.refresh();
        break;
    }
  }

  // Runs the blink timers until `until`, earliest due first, and reports each handler run.
  template <typename OnTick>
  void runBlink(ClockFace& form, long until, OnTick onTick) {
    for (;;) {
      std::optional<TimerId> next;
      for (TimerId t : {TimerId::LightDots, TimerId::DarkenDots}) {
        if (due(t) && (!next || *due(t) < *due(*next))) next = t;
      }
      if (!next || *due(*next) > until) return;
      now = *due(*next);
      deliver(form, *next);
      onTick(*next);
    }
  }

  long now = 0;

 private:
  static std::size_t index(TimerId t) { return static_cast<std::size_t>(t); }
  static long period(TimerId t) {
    return std::chrono::microseconds(kTimers[index(t)].period).count();
  }
  std::array<std::optional<long>, 3> due_{};
  std::array<bool, kElementCount> visible_{};
};

constexpr long kPeriod = std::chrono::microseconds(kBlinkPeriod).count();

struct FirstPair {
  const char* name;
  TimerId first, second;
  TimerId enabledAfter;
  bool litAfter;
};

void PrintTo(const FirstPair& c, std::ostream* os) { *os << c.name; }

class BlinkFixture : public ::testing::Test {
 protected:
  support::FixedClock clock;
  VirtualTimers timers;
  ClockFace form{timers, clock, TimeFormat{}};
};

class Blink : public BlinkFixture, public ::testing::WithParamInterface<FirstPair> {};

// The first ticks of both timers come almost together; the platform may deliver either first.
TEST_P(Blink, FirstPairLeavesOneTimerWithAFreshPeriodThenHalvesLastAFullPeriod) {
  const FirstPair& c = GetParam();
  timers.attach();
  EXPECT_FALSE(timers.dot(1));

  timers.now = kPeriod + 10;  // the loop was busy; both ticks are due
  timers.deliver(form, c.first);
  EXPECT_EQ(timers.dot(1), timers.dot(2));
  timers.now += 5;
  timers.deliver(form, c.second);
  const long pairEnd = timers.now;

  EXPECT_TRUE(timers.enabled(c.enabledAfter));
  EXPECT_FALSE(timers.enabled(c.enabledAfter == TimerId::LightDots ? TimerId::DarkenDots
                                                                   : TimerId::LightDots));
  EXPECT_EQ(timers.due(c.enabledAfter), pairEnd + kPeriod);
  EXPECT_EQ(timers.dot(1), c.litAfter);

  long previous = pairEnd;
  int ticks = 0;
  bool lit = c.litAfter;
  timers.runBlink(form, pairEnd + 20 * kPeriod, [&](TimerId) {
    ++ticks;
    EXPECT_EQ(timers.now - previous, kPeriod) << "tick " << ticks;
    previous = timers.now;
    EXPECT_EQ(timers.dot(1), timers.dot(2));
    EXPECT_NE(timers.dot(1), lit) << "each tick flips the dots";
    lit = timers.dot(1);
    EXPECT_NE(timers.enabled(TimerId::LightDots), timers.enabled(TimerId::DarkenDots));
    EXPECT_EQ(timers.enabled(TimerId::DarkenDots), lit) << "Timer2 runs while the dots are lit";
  });
  EXPECT_EQ(ticks, 20);
}

INSTANTIATE_TEST_SUITE_P(
    DeliveryOrders, Blink,
    ::testing::Values(FirstPair{"Timer1First", TimerId::LightDots, TimerId::DarkenDots,
                                TimerId::LightDots, false},
                      FirstPair{"Timer2First", TimerId::DarkenDots, TimerId::LightDots,
                                TimerId::DarkenDots, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A late handler moves the phase: the next half counts from when the handler ran.
TEST_F(BlinkFixture, ADelayedTickStartsTheNextHalfFromWhenItRan) {
  timers.attach();
  timers.now = kPeriod;
  timers.deliver(form, TimerId::LightDots);
  timers.now += 1;
  timers.deliver(form, TimerId::DarkenDots);           // the lighting timer now runs, dots dark
  timers.now = *timers.due(TimerId::LightDots) + 123;  // delivered late
  timers.deliver(form, TimerId::LightDots);
  EXPECT_EQ(timers.due(TimerId::DarkenDots), timers.now + kPeriod);
}

}  // namespace
}  // namespace tarvello
