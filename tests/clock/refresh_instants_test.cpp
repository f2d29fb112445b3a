// The instants the face can change, and when one has been reached.
#include "refresh_instants.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

// One reading of the clock and the instant that must follow it. The name becomes the gtest suffix
// of the case, so it must be unique and hold only letters, digits and underscores.
struct Instant {
  const char* name;
  timespec now;
  timespec next;
};

void PrintTo(const Instant& c, std::ostream* os) { *os << c.name; }

class NextFaceChange : public ::testing::TestWithParam<Instant> {};

// The last two checks tie both functions together: an instant counts as reached at the very moment
// it names, while the next change computed from now must not count as reached yet.
TEST_P(NextFaceChange, IsTheNextWholeSecond) {
  const Instant& c = GetParam();
  const timespec next = nextFaceChange(c.now);
  EXPECT_EQ(next.tv_sec, c.next.tv_sec);
  EXPECT_EQ(next.tv_nsec, c.next.tv_nsec);
  EXPECT_TRUE(hasReached(next, next));
  EXPECT_FALSE(hasReached(c.now, next)) << "the next change must lie ahead";
}

// A reading exactly on a second moves on to the following one, not to itself. Nanoseconds count
// forward even before the epoch, so -1 s + 999999999 ns is one nanosecond before zero and its next
// change is 0.
INSTANTIATE_TEST_SUITE_P(
    Instants, NextFaceChange,
    ::testing::Values(
        Instant{"ExactlyOnABoundary", {1'797'000'000, 0}, {1'797'000'001, 0}},
        Instant{"OneNanosecondAfterIt", {1'797'000'000, 1}, {1'797'000'001, 0}},
        Instant{"HalfwayThrough", {1'797'000'000, 500'000'000}, {1'797'000'001, 0}},
        Instant{"OneNanosecondBeforeTheNext", {1'797'000'000, 999'999'999}, {1'797'000'001, 0}},
        Instant{"TheEpoch", {0, 0}, {1, 0}}, Instant{"BeforeTheEpoch", {-1, 999'999'999}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Reach {
  const char* name;
  timespec now;
  bool reached;
};

void PrintTo(const Reach& c, std::ostream* os) { *os << c.name; }

class HasReached : public ::testing::TestWithParam<Reach> {};

// Against the instant 100 s + 0 ns: a timer that fires a little early finds it not yet reached.
TEST_P(HasReached, OnlyAtOrAfterTheInstant) {
  EXPECT_EQ(hasReached(GetParam().now, timespec{100, 0}), GetParam().reached);
}

// In 99 s + 999999999 ns the nanoseconds exceed the instant's 0 although the time is earlier, so
// the seconds have to decide first.
INSTANTIATE_TEST_SUITE_P(Instants, HasReached,
                         ::testing::Values(Reach{"ANanosecondEarly", {99, 999'999'999}, false},
                                           Reach{"ASecondEarly", {99, 0}, false},
                                           Reach{"Exactly", {100, 0}, true},
                                           Reach{"ANanosecondLate", {100, 1}, true},
                                           Reach{"ASecondLate", {101, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvello
