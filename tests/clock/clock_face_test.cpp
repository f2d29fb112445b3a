// The refresh tick: what reaches the window for each time and format.
#include <gtest/gtest.h>

#include "clock_face.h"
#include "fake_face.h"

namespace tarvello {
namespace {

using support::FixedClock;
using support::RecordingBackend;

// Sets a fixed clock to a chosen time, runs the refresh handler and compares what the face then
// shows with what the window was told. The face keeps its own record of elements, captions and
// timers, and the window's list holds only the changes sent on, so a test can tell a correct state
// from needless traffic. Tests that count changes clear the list after the first refresh. The
// blink handlers are called directly here, with no timer running.
TimeFormat format24() {
  TimeFormat f;
  f.twelveHour = false;
  f.leadingZero = true;
  return f;
}

// The hour stays on the 12-hour default, and only the place of the designator differs. The bars
// must not be affected by it.
TimeFormat format12First() {
  TimeFormat f;
  f.designatorFirst = true;
  return f;
}

// The hour is held as lit bars, not as an hour of the day: 0 o'clock is 12 and 14 o'clock is 2.
struct ShownTime {
  int hourBars, minutes, seconds;
  friend bool operator==(const ShownTime&, const ShownTime&) = default;
};

// Lets googletest print both sides of a failed comparison in words.
std::ostream& operator<<(std::ostream& os, const ShownTime& t) {
  return os << t.hourBars << " bars, " << t.minutes << " min, " << t.seconds << " s";
}

class Tick : public ::testing::Test {
 protected:
  // The face works on the fixture's window and clock, so a test can set clock.time after the face
  // is made and the next refresh reads it.
  ClockFace makeForm(TimeFormat f) { return ClockFace(window, clock, std::move(f)); }

  static ShownTime shown(const ClockFace& form) {
    const Face& face = form.face();
    // The minutes are put together from two groups: 4 tens and 7 ones lit give 47.
    return {face.litCount(Group::Hours),
            10 * face.litCount(Group::MinuteTens) + face.litCount(Group::MinuteOnes),
            face.litCount(Group::Seconds)};
  }

  RecordingBackend window;
  FixedClock clock;
};

struct TickCase {
  const char* name;
  TimeFormat format;
  LocalTime time;
  ShownTime expected;
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TickShows : public Tick, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickShows, TheTimeOnTheFace) {
  ClockFace form = makeForm(GetParam().format);
  clock.time = GetParam().time;
  form.refresh();
  EXPECT_EQ(shown(form), GetParam().expected);
}

// The expected bars follow the 12-hour dial in both formats: 14 gives 2, 23 gives 11 and 0 gives
// 12. Separator, leading zero and designator change the text that is taken apart, and must not
// change the face. A lambda called on the spot alters one field of a format for its row.
INSTANTIATE_TEST_SUITE_P(
    Formats, TickShows,
    ::testing::Values(TickCase{"h24", format24(), {14, 5, 9}, {2, 5, 9}},
                      TickCase{"h24_all_lit", format24(), {12, 59, 59}, {12, 59, 59}},
                      TickCase{"h12_all_lit", TimeFormat{}, {12, 59, 59}, {12, 59, 59}},
                      TickCase{"h12_midnight", TimeFormat{}, {0, 0, 0}, {12, 0, 0}},
                      TickCase{"h24_midnight_nozero",
                               [] {
                                 auto f = format24();
                                 f.leadingZero = false;
                                 return f;
                               }(),
                               {0, 30, 0},
                               {12, 30, 0}},
                      TickCase{"designator_first", format12First(), {14, 5, 9}, {2, 5, 9}},
                      TickCase{"dot_separator",
                               [] {
                                 auto f = format24();
                                 f.separator = ".";
                                 return f;
                               }(),
                               {23, 47, 31},
                               {11, 47, 31}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tick, CopiesTheFieldTextsIntoTheReadoutLabels) {
  ClockFace form = makeForm(format12First());
  clock.time = {21, 5, 9};
  form.refresh();
  // At 21:05:09 the hour loses its leading zero in this format, but the seconds keep theirs, and
  // the minutes are split into "0" and "5".
  EXPECT_EQ(form.face().caption(LabelId::HourReadout), "9");
  EXPECT_EQ(form.face().caption(LabelId::MinuteTensReadout), "0");
  EXPECT_EQ(form.face().caption(LabelId::MinuteOnesReadout), "5");
  EXPECT_EQ(form.face().caption(LabelId::SecondsReadout), "09");
  EXPECT_EQ(form.fields().hour, "9");
  EXPECT_EQ(form.fields().seconds, "09");
}

TEST_F(Tick, ATickWithTheSameTextsReachesNothing) {
  ClockFace form = makeForm(format24());
  clock.time = {14, 5, 9, 100};
  form.refresh();
  // Shows that the first refresh did reach the window; without it the empty list at the end would
  // prove nothing.
  EXPECT_FALSE(window.changes.empty());
  window.changes.clear();
  // A new millisecond alters none of the texts, so it must cause no work at the window.
  clock.time.millisecond = 101;
  form.refresh();
  form.refresh();
  EXPECT_TRUE(window.changes.empty());
}

TEST_F(Tick, ANewSecondChangesOnlyTheNewSquareAndItsReadout) {
  ClockFace form = makeForm(format24());
  clock.time = {14, 5, 9};
  form.refresh();
  window.changes.clear();
  clock.time.second = 10;
  form.refresh();
  // From 9 to 10 the first nine squares are already lit, which leaves one readout text and one
  // square. The checks below also fix their order, text first.
  ASSERT_EQ(window.changes.size(), 2U);
  EXPECT_EQ(window.changes[0].kind, RecordingBackend::Change::Text);
  EXPECT_EQ(window.changes[0].text, "10");
  EXPECT_EQ(window.changes[1].index, element(Group::Seconds, 10).index);
}

struct Crossing {
  const char* name;
  LocalTime before, after;
  ShownTime shownBefore, shownAfter;
};

void PrintTo(const Crossing& c, std::ostream* os) { *os << c.name; }

// Each case refreshes one face twice, so the second result has to undo whatever the first left
// lit.
class TickCrosses : public Tick, public ::testing::WithParamInterface<Crossing> {};

// One reading per tick: no tick can mix the fields of both sides of a change.
TEST_P(TickCrosses, ShowsEitherSideNeverAMixture) {
  // A new face for each format keeps the first format's lit elements out of the second run.
  for (const TimeFormat& format : {format24(), TimeFormat{}}) {
    ClockFace form = makeForm(format);
    clock.time = GetParam().before;
    form.refresh();
    EXPECT_EQ(shown(form), GetParam().shownBefore);
    clock.time = GetParam().after;
    form.refresh();
    EXPECT_EQ(shown(form), GetParam().shownAfter);
  }
}

// Midnight goes from 11 bars to 12 while minutes and seconds fall to none. The step back, from
// 9:30:00 to 8:15:45, darkens some groups and fills another, so a face that only counted upwards
// would fail.
INSTANTIATE_TEST_SUITE_P(
    Changes, TickCrosses,
    ::testing::Values(
        Crossing{"noon", {11, 59, 59, 999}, {12, 0, 0, 0}, {11, 59, 59}, {12, 0, 0}},
        Crossing{"eleven", {10, 59, 59, 999}, {11, 0, 0, 0}, {10, 59, 59}, {11, 0, 0}},
        Crossing{"midnight", {23, 59, 59, 999}, {0, 0, 0, 0}, {11, 59, 59}, {12, 0, 0}},
        Crossing{"step_back", {9, 30, 0}, {8, 15, 45}, {9, 30, 0}, {8, 15, 45}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tick, BlinkHalvesHandOverAndSwitchBothDots) {
  ClockFace form = makeForm(format24());
  const Face& face = form.face();
  // All three timers count as enabled from the start, so either blink handler may be the first to
  // run.
  EXPECT_TRUE(face.isEnabled(TimerId::LightDots));
  EXPECT_TRUE(face.isEnabled(TimerId::DarkenDots));
  EXPECT_TRUE(face.isEnabled(TimerId::Refresh));

  form.lightDots();
  EXPECT_FALSE(face.isEnabled(TimerId::LightDots));
  EXPECT_TRUE(face.isEnabled(TimerId::DarkenDots));
  EXPECT_TRUE(face.isVisible(element(Group::Dots, 1)));
  EXPECT_TRUE(face.isVisible(element(Group::Dots, 2)));
  // The darkening timer was running: enabling it again must not reach the window, or it would
  // restart.
  ASSERT_EQ(window.changes.size(), 3U);
  // The three changes are one timer switched off and two dots lit, and the timer comes first.
  EXPECT_EQ(window.changes[0].kind, RecordingBackend::Change::Timer);
  EXPECT_EQ(window.changes[0].index, static_cast<int>(TimerId::LightDots));

  window.changes.clear();
  form.darkenDots();
  EXPECT_TRUE(face.isEnabled(TimerId::LightDots));
  EXPECT_FALSE(face.isEnabled(TimerId::DarkenDots));
  EXPECT_FALSE(face.isVisible(element(Group::Dots, 1)));
  EXPECT_FALSE(face.isVisible(element(Group::Dots, 2)));
  // Here both timers change state, so there are two timer changes and two for the dots. The
  // lighting timer is switched on before the darkening one is switched off.
  ASSERT_EQ(window.changes.size(), 4U);
  EXPECT_TRUE(window.changes[0].on);   // the lighting timer on
  EXPECT_FALSE(window.changes[1].on);  // the darkening timer off
}

TEST_F(Tick, StartsDarkWithEmptyReadouts) {
  ClockFace form = makeForm(format24());
  for (int i = 0; i < kElementCount; ++i) {
    EXPECT_FALSE(form.face().isVisible(ElementId{static_cast<std::uint8_t>(i)}));
  }
  for (LabelId l : {LabelId::HourReadout, LabelId::MinuteTensReadout, LabelId::MinuteOnesReadout,
                    LabelId::SecondsReadout}) {
    EXPECT_TRUE(form.face().caption(l).empty());
  }
  // Making the face sends nothing, so the window has to begin dark and with empty readouts by
  // itself to agree with it.
  EXPECT_TRUE(window.changes.empty());
}

}  // namespace
}  // namespace tarvello
