/*
 * Calls TForm1's timer handlers directly, so no event loop or real time is involved, and checks
 * what they leave behind. A test sets the fixed clock, calls Timer3Timer, then reads the result
 * from the face, from the global field texts or from the list of changes the recording backend
 * received. The field texts are shared by all forms and are cleared before each test. Tests that
 * count changes clear the list between ticks, so that only the last call is measured.
 */
#include <gtest/gtest.h>

#include "fake_face.h"
#include "field_texts.h"
#include "tform1.h"

namespace tarvello {
namespace {

using testing::FixedClock;
using testing::RecordingBackend;

TimeFormat format24() {
  TimeFormat f;
  f.twelveHour = false;
  f.leadingZero = true;
  return f;
}

// All else stays at the TimeFormat defaults: twelve-hour, with no leading zero on the hour.
TimeFormat format12First() {
  TimeFormat f;
  f.designatorFirst = true;
  return f;
}

// The hour is a count of bars from 1 to 12, so 02:05:09 and 14:05:09 compare equal here.
struct ShownTime {
  int hourBars, minutes, seconds;
  friend bool operator==(const ShownTime&, const ShownTime&) = default;
};

std::ostream& operator<<(std::ostream& os, const ShownTime& t) {
  return os << t.hourBars << " bars, " << t.minutes << " min, " << t.seconds << " s";
}

class Tick : public ::testing::Test {
 protected:
  void SetUp() override {
    // These texts outlive a form, so values from one test would otherwise still be there in the
    // next.
    StundeText.clear(), MinuteZText.clear(), MinuteEText.clear(), SekundeText.clear();
  }
  // The form works on the fixture's own window and clock, so setting clock.time after this call
  // still affects its next tick.
  TForm1 makeForm(TimeFormat f) { return TForm1(window, clock, std::move(f)); }

  // Counts lit elements and does not look at which ones they are. A minute is put together from
  // two groups: for 47, four lit in MinuteZ and seven in MinuteE give 10 * 4 + 7.
  static ShownTime shown(const TForm1& form) {
    const Face& face = form.face();
    return {face.litCount(Group::Stunde),
            10 * face.litCount(Group::MinuteZ) + face.litCount(Group::MinuteE),
            face.litCount(Group::Sekunde)};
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

// GoogleTest picks this overload up by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TickShows : public Tick, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickShows, TheTimeOnTheFace) {
  TForm1 form = makeForm(GetParam().format);
  clock.time = GetParam().time;
  form.Timer3Timer();
  EXPECT_EQ(shown(form), GetParam().expected);
}

// The bars follow a twelve-hour dial in every format: 14 gives 2, 23 gives 11 and 0 gives 12,
// never none.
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
                                 // Another separator must not upset how the fields are told apart:
                                 // 23.47.31 still lights 11, 47 and 31.
                                 f.separator = ".";
                                 return f;
                               }(),
                               {23, 47, 31},
                               {11, 47, 31}}),
    [](const auto& info) { return std::string(info.param.name); });

// At 21:05:09 the hour loses its zero but the seconds keep theirs, and the minute is split over
// Label2 and Label3.
TEST_F(Tick, CopiesTheFieldTextsIntoTheReadoutLabels) {
  TForm1 form = makeForm(format12First());
  clock.time = {21, 5, 9};
  form.Timer3Timer();
  EXPECT_EQ(form.face().caption(LabelId::Label1), "9");
  EXPECT_EQ(form.face().caption(LabelId::Label2), "0");
  EXPECT_EQ(form.face().caption(LabelId::Label3), "5");
  EXPECT_EQ(form.face().caption(LabelId::Label5), "09");
  EXPECT_EQ(StundeText, "9");
  EXPECT_EQ(SekundeText, "09");
}

TEST_F(Tick, ATickWithTheSameTextsReachesNothing) {
  TForm1 form = makeForm(format24());
  clock.time = {14, 5, 9, 100};
  form.Timer3Timer();
  // Shows that the first tick did reach the window; without this the empty list at the end would
  // prove nothing.
  EXPECT_FALSE(window.changes.empty());
  window.changes.clear();
  // Milliseconds appear in no field text, so this tick yields the same texts as the last.
  clock.time.millisecond = 101;
  form.Timer3Timer();
  form.Timer3Timer();
  EXPECT_TRUE(window.changes.empty());
}

TEST_F(Tick, ANewSecondChangesOnlyTheNewSquareAndItsReadout) {
  TForm1 form = makeForm(format24());
  clock.time = {14, 5, 9};
  form.Timer3Timer();
  window.changes.clear();
  clock.time.second = 10;
  form.Timer3Timer();
  // Going from 9 to 10 leaves the nine lit squares alone: one change for the readout, then one for
  // the tenth square. The size is asserted first because the entries are indexed below.
  ASSERT_EQ(window.changes.size(), 2U);
  EXPECT_EQ(window.changes[0].kind, RecordingBackend::Change::Text);
  EXPECT_EQ(window.changes[0].text, "10");
  EXPECT_EQ(window.changes[1].index, element(Group::Sekunde, 10).index);
}

struct Crossing {
  const char* name;
  LocalTime before, after;
  ShownTime shownBefore, shownAfter;
};

void PrintTo(const Crossing& c, std::ostream* os) { *os << c.name; }

class TickCrosses : public Tick, public ::testing::WithParamInterface<Crossing> {};

// One reading per tick: no tick can mix the fields of both sides of a change.
TEST_P(TickCrosses, ShowsEitherSideNeverAMixture) {
  // Both formats share the expected values, since the bars do not depend on the format. The second
  // tick runs on the same form, so it must also darken what the first one lit, as when 9:30:00
  // steps back to 8:15:45.
  for (const TimeFormat& format : {format24(), TimeFormat{}}) {
    TForm1 form = makeForm(format);
    clock.time = GetParam().before;
    form.Timer3Timer();
    EXPECT_EQ(shown(form), GetParam().shownBefore);
    clock.time = GetParam().after;
    form.Timer3Timer();
    EXPECT_EQ(shown(form), GetParam().shownAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TickCrosses,
    ::testing::Values(
        Crossing{"noon", {11, 59, 59, 999}, {12, 0, 0, 0}, {11, 59, 59}, {12, 0, 0}},
        Crossing{"eleven", {10, 59, 59, 999}, {11, 0, 0, 0}, {10, 59, 59}, {11, 0, 0}},
        Crossing{"midnight", {23, 59, 59, 999}, {0, 0, 0, 0}, {11, 59, 59}, {12, 0, 0}},
        Crossing{"step_back", {9, 30, 0}, {8, 15, 45}, {9, 30, 0}, {8, 15, 45}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first half makes three changes: Timer1 off and two dots lit. The second makes four, because
// Timer1 really has to be switched on again: Timer1 on, Timer2 off and two dots dark.
TEST_F(Tick, BlinkHalvesHandOverAndSwitchBothDots) {
  TForm1 form = makeForm(format24());
  const Face& face = form.face();
  EXPECT_TRUE(face.isEnabled(TimerId::Timer1));
  EXPECT_TRUE(face.isEnabled(TimerId::Timer2));
  EXPECT_TRUE(face.isEnabled(TimerId::Timer3));

  form.Timer1Timer();
  EXPECT_FALSE(face.isEnabled(TimerId::Timer1));
  EXPECT_TRUE(face.isEnabled(TimerId::Timer2));
  EXPECT_TRUE(face.isVisible(element(Group::Punkt, 1)));
  EXPECT_TRUE(face.isVisible(element(Group::Punkt, 2)));
  // Timer2 was running: enabling it again must not reach the window, or it would restart.
  ASSERT_EQ(window.changes.size(), 3U);
  EXPECT_EQ(window.changes[0].kind, RecordingBackend::Change::Timer);
  EXPECT_EQ(window.changes[0].index, static_cast<int>(TimerId::Timer1));

  window.changes.clear();
  form.Timer2Timer();
  EXPECT_TRUE(face.isEnabled(TimerId::Timer1));
  EXPECT_FALSE(face.isEnabled(TimerId::Timer2));
  EXPECT_FALSE(face.isVisible(element(Group::Punkt, 1)));
  EXPECT_FALSE(face.isVisible(element(Group::Punkt, 2)));
  ASSERT_EQ(window.changes.size(), 4U);
  EXPECT_TRUE(window.changes[0].on);   // Timer1 on
  EXPECT_FALSE(window.changes[1].on);  // Timer2 off
}

TEST_F(Tick, StartsDarkWithEmptyReadouts) {
  TForm1 form = makeForm(format24());
  for (int i = 0; i < kElementCount; ++i) {
    EXPECT_FALSE(form.face().isVisible(ElementId{static_cast<std::uint8_t>(i)}));
  }
  for (LabelId l : {LabelId::Label1, LabelId::Label2, LabelId::Label3, LabelId::Label5}) {
    EXPECT_TRUE(form.face().caption(l).empty());
  }
  // Construction reports nothing to the window, which is why the blink test can count its first
  // changes without clearing the list.
  EXPECT_TRUE(window.changes.empty());
}

}  // namespace
}  // namespace tarvello
