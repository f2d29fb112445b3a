// The setters' tables, checked against the rule a reader of the face counts by.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "accepted_texts.h"
#include "clock_face.h"
#include "fake_face.h"

namespace tarvello {
namespace {

using support::FixedClock;
using support::RecordingBackend;

// Checks the tables of accepted texts from two sides: against a list worked out by arithmetic, and
// through the setters of a real face. A case writes its text into a field, calls the setter of
// that group, then looks at the lit elements and at the changes recorded by the window. The same
// test runs over both lists, and a comparison of sets finds a text that only one of them has.
// Recorded changes pile up, so the tests clear them between preparing a group and the call they
// measure.
struct SetterCase {
  Group group;
  std::string text;
  // How many elements, counted from the first, must be lit. The cases for unmatched texts fill in
  // 0 and their test does not read it.
  int lit;
};

// The quotes make leading and trailing blanks visible in a failure message.
void PrintTo(const SetterCase& c, std::ostream* os) {
  *os << "group " << static_cast<int>(c.group) << " text \"" << c.text << "\"";
}

// The pointer leads into the form and is good only as long as the form lives. Any group other than
// the first three gets the seconds field, as in callSetter, so the two agree on the field in use.
std::string* fieldOf(ClockFace& form, Group g) {
  switch (g) {
    case Group::Hours:
      return &form.fields().hour;
    case Group::MinuteTens:
      return &form.fields().minuteTens;
    case Group::MinuteOnes:
      return &form.fields().minuteOnes;
    default:
      return &form.fields().seconds;
  }
}

// The setter takes its text from the field, so the field must be written first, for the same
// group.
void callSetter(ClockFace& form, Group g) {
  switch (g) {
    case Group::Hours:
      form.setHourBars();
      break;
    case Group::MinuteTens:
      form.setMinuteTensBars();
      break;
    case Group::MinuteOnes:
      form.setMinuteOnesBars();
      break;
    default:
      form.setSecondSquares();
      break;
  }
}

// Every accepted text of every table, with the count it lights.
std::vector<SetterCase> acceptedCases() {
  std::vector<SetterCase> cases;
  const auto add = [&cases](Group g, std::span<const AcceptedRow> rows) {
    for (const AcceptedRow& row : rows) {
      for (std::string_view text : row.texts) {
        // An empty entry in a row is no text to try; unmatchedCases expects "" to be refused by
        // all four groups.
        if (!text.empty()) cases.push_back({g, std::string(text), row.lit});
      }
    }
  };
  add(Group::Hours, kHourRows);
  add(Group::MinuteTens, kMinuteTensRows);
  add(Group::MinuteOnes, kMinuteOnesRows);
  add(Group::Seconds, kSecondsRows);
  return cases;
}

class SetterTest : public ::testing::TestWithParam<SetterCase> {
 protected:
  RecordingBackend window;
  FixedClock clock;
  // Declared last because its initialiser takes window and clock, which must exist before it and
  // outlast it.
  ClockFace form{window, clock, TimeFormat{}};
};

class AcceptedText : public SetterTest {};

TEST_P(AcceptedText, LightsARunFromTheFirstElementAndTouchesNoOtherGroup) {
  const SetterCase& c = GetParam();
  const GroupInfo& info = groupInfo(c.group);
  // A group starts dark: a text that lights none must darken one lit whole first.
  const int before = c.lit == 0 ? info.count : 0;
  if (before > 0) {
    *fieldOf(form, c.group) = std::to_string(info.count);
    callSetter(form, c.group);
    // If the group were not fully lit here, a setter that did nothing would pass the case that
    // lights none.
    ASSERT_EQ(form.face().litCount(c.group), before);
    window.changes.clear();
  }
  *fieldOf(form, c.group) = c.text;
  callSetter(form, c.group);
  for (int k = 1; k <= info.count; ++k) {
    EXPECT_EQ(form.face().isVisible(element(c.group, k)), k <= c.lit) << "element " << k;
  }
  // One change for each element that differs, and no repeats. Seconds "07" on a dark group gives
  // 7; tens "0" after "5" gives |0 - 5| = 5.
  EXPECT_EQ(window.changes.size(), static_cast<std::size_t>(std::abs(c.lit - before)));
  for (const auto& change : window.changes) {
    // The window reports an index over all elements; this turns it back into a position from 1
    // within the group.
    const int k = change.index - info.firstIndex + 1;
    EXPECT_TRUE(k >= 1 && k <= info.count) << "changed element outside the group";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, AcceptedText, ::testing::ValuesIn(acceptedCases()));

// What a reader of the face counts, from the rule rather than from the tables: the hour on a
// 12-hour dial (0 and 12 light all twelve), the minutes' tens and ones, the seconds; every value,
// with and without a leading zero.
std::vector<SetterCase> ruleCases() {
  std::vector<SetterCase> cases;
  const auto add = [&cases](Group g, int value, int lit) {
    cases.push_back({g, std::to_string(value), lit});
    // Below ten there are two texts for one count: 7 gives "7" and "07", while 10 gives "10"
    // alone.
    if (value < 10) cases.push_back({g, "0" + std::to_string(value), lit});
  };
  for (int hour = 0; hour < 24; ++hour) add(Group::Hours, hour, hour % 12 == 0 ? 12 : hour % 12);
  // The tens and ones are single digits with no padded form, so they bypass add, which would also
  // list "05".
  for (int tens = 0; tens <= 5; ++tens) {
    cases.push_back({Group::MinuteTens, std::to_string(tens), tens});
  }
  for (int ones = 0; ones <= 9; ++ones) {
    cases.push_back({Group::MinuteOnes, std::to_string(ones), ones});
  }
  for (int second = 0; second < 60; ++second) add(Group::Seconds, second, second);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ByTheRule, AcceptedText, ::testing::ValuesIn(ruleCases()));

TEST(AcceptedTexts, AreExactlyTheTextsOfTheRule) {
  // Only group and text are compared here. The counts are covered by AcceptedText, which runs over
  // both lists.
  const auto texts = [](const std::vector<SetterCase>& cases) {
    std::set<std::pair<Group, std::string>> set;
    for (const SetterCase& c : cases) set.emplace(c.group, c.text);
    return set;
  };
  EXPECT_EQ(texts(acceptedCases()), texts(ruleCases()));
}

TEST(AcceptedTexts, TablesAreTheHourDialMinutesAndSeconds) {
  EXPECT_EQ(matchAcceptedText(kHourRows, "00"), 12);
  EXPECT_EQ(matchAcceptedText(kHourRows, "0"), 12);
  EXPECT_EQ(matchAcceptedText(kHourRows, "12"), 12);
  EXPECT_EQ(matchAcceptedText(kHourRows, "13"), 1);
  EXPECT_EQ(matchAcceptedText(kHourRows, "23"), 11);
  EXPECT_EQ(matchAcceptedText(kSecondsRows, "00"), 0);
  EXPECT_EQ(matchAcceptedText(kSecondsRows, "07"), 7);
  EXPECT_EQ(matchAcceptedText(kSecondsRows, "59"), 59);
  // Hours have 24 values and 10 padded forms, seconds 60 and 10. The total also catches a text
  // listed twice, which the sets above would hide.
  EXPECT_EQ(acceptedCases().size(), 34U + 6U + 10U + 70U);
}

// Texts no row accepts: the group keeps the state of its last match and nothing reaches the window.
std::vector<SetterCase> unmatchedCases() {
  std::vector<SetterCase> cases;
  for (Group g : {Group::Hours, Group::MinuteTens, Group::MinuteOnes, Group::Seconds}) {
    // Matching is by the whole text and not by numeric value, so " 5", "+3" and a full-width digit
    // are refused. "6" is a valid text in three groups, which leaves it as a case for the minute
    // tens alone.
    for (const char* text : {"", "6", " 5", "5 ", "pm", "am 2", "2 pm", "５", "-1", "1.0", "+3"}) {
      const bool accepted = (g == Group::MinuteOnes && std::string_view(text) == "6") ||
                            (g == Group::Hours && std::string_view(text) == "6") ||
                            (g == Group::Seconds && std::string_view(text) == "6");
      if (!accepted) cases.push_back({g, text, 0});
    }
  }
  for (const char* text : {"24", "000", "012", "1 ", "\t1", "O1"})
    cases.push_back({Group::Hours, text, 0});
  for (const char* text : {"60", "000", "7 ", "007", "5a"})
    cases.push_back({Group::Seconds, text, 0});
  return cases;
}

class UnmatchedText : public SetterTest {};

TEST_P(UnmatchedText, LeavesTheGroupAsItWas) {
  // "3" is accepted by all four groups and lights three elements, so both a wrongly darkened and a
  // wrongly extended group would show.
  const SetterCase& c = GetParam();
  *fieldOf(form, c.group) = "3";
  callSetter(form, c.group);
  window.changes.clear();

  *fieldOf(form, c.group) = c.text;
  callSetter(form, c.group);
  EXPECT_TRUE(window.changes.empty());
  EXPECT_EQ(form.face().litCount(c.group), 3);
}

INSTANTIATE_TEST_SUITE_P(Texts, UnmatchedText, ::testing::ValuesIn(unmatchedCases()));

TEST_F(SetterTest, ApplyingTheSameTextAgainChangesNothing) {
  form.fields().seconds = "42";
  form.setSecondSquares();
  // Starting dark, "42" switches 42 squares on; the second call finds them lit and must send
  // nothing.
  EXPECT_EQ(window.changes.size(), 42U);
  window.changes.clear();
  form.setSecondSquares();
  EXPECT_TRUE(window.changes.empty());
}

TEST_F(SetterTest, GroupsStartDarkAndUnmatchedTextsKeepThemDark) {
  form.fields().hour = "pm 2";
  form.setHourBars();
  EXPECT_EQ(form.face().litCount(Group::Hours), 0);
  EXPECT_TRUE(window.changes.empty());
}

}  // namespace
}  // namespace tarvello
