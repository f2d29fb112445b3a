// The time text's shape and its cut into fields.
#include <gtest/gtest.h>

#include "time_text.h"

namespace tarvello {
namespace {

// Builds a 24-hour format for the tables below. The designators keep the defaults of TimeFormat,
// since the expected 24-hour texts show none.
TimeFormat format24(bool leadingZero, std::string separator = ":") {
  TimeFormat f;
  f.twelveHour = false;
  f.leadingZero = leadingZero;
  f.separator = std::move(separator);
  return f;
}

// Leaves twelveHour and separator at the defaults of TimeFormat. The expected texts below
// therefore rely on those defaults being twelve hours and a colon; if either changes, it must be
// set here.
TimeFormat format12(bool leadingZero, bool designatorFirst, std::string am = "am",
                    std::string pm = "pm") {
  TimeFormat f;
  f.leadingZero = leadingZero;
  f.designatorFirst = designatorFirst;
  f.am = std::move(am);
  f.pm = std::move(pm);
  return f;
}

// One time and format with the whole text expected from them, followed by the four fields expected
// from cutting that text.
struct FormatCase {
  const char* name;
  LocalTime time;
  TimeFormat format;
  std::string text;
  std::string hour, tens, ones, seconds;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class TimeTextShape : public ::testing::TestWithParam<FormatCase> {};

// Runs the two steps in the order the clock text needs them: the formatter's own result goes into
// the cut, with the same separator. Both are checked, so a failure shows whether the text or the
// cut is wrong.
TEST_P(TimeTextShape, FormatsAndCutsTheFields) {
  const FormatCase& c = GetParam();
  TimeTextBuffer buffer{};
  const TimeText text = formatTimeText(c.time, c.format, buffer);
  EXPECT_EQ(text.text, c.text);
  const TimeFields fields = splitTimeText(text, c.format.separator);
  EXPECT_EQ(fields.hour, c.hour);
  EXPECT_EQ(fields.minuteTens, c.tens);
  EXPECT_EQ(fields.minuteOnes, c.ones);
  EXPECT_EQ(fields.seconds, c.seconds);
}

// On the twelve-hour clock 14 becomes 2 pm, while hours 0 and 12 both read 12, with AM and PM. An
// empty designator leaves no stray space: "2:05:09". A separator inside a designator must not
// count, so "a:m 9:41:07" cuts to 9, 4, 1 and 07. Second 60 is written as it is, not carried into
// the next minute.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TimeTextShape,
    ::testing::Values(
        FormatCase{"h24_zero", {14, 5, 9}, format24(true), "14:05:09", "14", "0", "5", "09"},
        FormatCase{"h24_nozero", {9, 5, 9}, format24(false), "9:05:09", "9", "0", "5", "09"},
        FormatCase{
            "h24_midnight_nozero", {0, 0, 0}, format24(false), "0:00:00", "0", "0", "0", "00"},
        FormatCase{
            "h24_midnight_zero", {0, 59, 59}, format24(true), "00:59:59", "00", "5", "9", "59"},
        FormatCase{"h12_after_zero",
                   {14, 5, 9},
                   format12(true, false),
                   "02:05:09 pm",
                   "02",
                   "0",
                   "5",
                   "09"},
        FormatCase{
            "h12_after", {21, 5, 9}, format12(false, false), "9:05:09 pm", "9", "0", "5", "09"},
        FormatCase{"h12_noon",
                   {12, 30, 0},
                   format12(false, false, "AM", "PM"),
                   "12:30:00 PM",
                   "12",
                   "3",
                   "0",
                   "00"},
        FormatCase{"h12_midnight",
                   {0, 1, 2},
                   format12(false, false, "AM", "PM"),
                   "12:01:02 AM",
                   "12",
                   "0",
                   "1",
                   "02"},
        FormatCase{
            "h12_before", {14, 5, 9}, format12(false, true), "pm 2:05:09", "2", "0", "5", "09"},
        FormatCase{"h12_before_zh",
                   {14, 5, 9},
                   format12(true, true, "上午", "下午"),
                   "下午 02:05:09",
                   "02",
                   "0",
                   "5",
                   "09"},
        FormatCase{"designator_holds_separator",
                   {9, 41, 7},
                   format12(false, true, "a:m", "p:m"),
                   "a:m 9:41:07",
                   "9",
                   "4",
                   "1",
                   "07"},
        FormatCase{"designator_after_holds_digits",
                   {9, 41, 7},
                   format12(false, false, "1:2", "3:4"),
                   "9:41:07 1:2",
                   "9",
                   "4",
                   "1",
                   "07"},
        FormatCase{"h12_empty_designator",
                   {14, 5, 9},
                   format12(false, false, "", ""),
                   "2:05:09",
                   "2",
                   "0",
                   "5",
                   "09"},
        FormatCase{
            "dot_separator", {14, 5, 9}, format24(true, "."), "14.05.09", "14", "0", "5", "09"},
        FormatCase{"multibyte_separator",
                   {23, 47, 31},
                   format24(true, "·"),
                   "23·47·31",
                   "23",
                   "4",
                   "7",
                   "31"},
        FormatCase{"leap_second", {23, 59, 60}, format24(true), "23:59:60", "23", "5", "9", "60"}),
    [](const auto& info) { return std::string(info.param.name); });

// A text given directly to the cut, including shapes the formatter would not write. It has no name
// field, so gtest numbers the cases.
struct SplitCase {
  std::string text;
  std::string separator;
  std::string hour, tens, ones, seconds;
};

// The quotes make an empty text visible in a failure message.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SplitText : public ::testing::TestWithParam<SplitCase> {};

// The text is the only thing given here, so the cut has to find the fields without the formatter's
// help.
TEST_P(SplitText, CutsWhatExists) {
  const SplitCase& c = GetParam();
  const TimeFields f = splitTimeText({c.text}, c.separator);
  EXPECT_EQ(f.hour, c.hour);
  EXPECT_EQ(f.minuteTens, c.tens);
  EXPECT_EQ(f.minuteOnes, c.ones);
  EXPECT_EQ(f.seconds, c.seconds);
}

// A field that is not there stays empty without spoiling those before it: "21:0" gives hour 21 and
// tens 0 but no ones. Digits are not padded, so "21:05:9" gives seconds "9". In "pm 12:00:00" the
// hour starts after the designator.
INSTANTIATE_TEST_SUITE_P(
    EdgeShapes, SplitText,
    ::testing::Values(SplitCase{"210509", ":", "", "", "", ""},  // no separator: all empty
                      SplitCase{"", ":", "", "", "", ""}, SplitCase{"21:05:09", "", "", "", "", ""},
                      SplitCase{":05:09", ":", "", "0", "5", "09"},
                      SplitCase{"21:", ":", "21", "", "", ""},
                      SplitCase{"21:0", ":", "21", "0", "", ""},
                      SplitCase{"21:05:9", ":", "21", "0", "5", "9"},
                      SplitCase{"pm 12:00:00", ":", "12", "0", "0", "00"},
                      SplitCase{"14.05.09", ":", "", "", "", ""}));

TEST(TimeText, OverlongDesignatorsAndSeparatorsStayInsideTheBuffer) {
  // The format is filled in by hand and so skips the limits deriveTimeFormat applies;
  // formatTimeText has to cut the overlong strings itself.
  TimeFormat f = format12(true, true, std::string(500, 'a'), std::string(500, 'p'));
  f.separator = std::string(40, '#');
  TimeTextBuffer buffer{};
  const std::string_view text = formatTimeText({13, 7, 8}, f, buffer).text;
  EXPECT_LE(text.size(), buffer.size());
  // Hour 13 is in the afternoon and the designator comes first, so the text must begin with the
  // "p" string, cut to its limit.
  EXPECT_EQ(text.substr(0, kMaxDesignatorBytes), std::string(kMaxDesignatorBytes, 'p'));
}

}  // namespace
}  // namespace tarvello
