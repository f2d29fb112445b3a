#pragma once
// The time text in the user's format, and its four field texts.

#include <array>
#include <string>
#include <string_view>

namespace tarvello {

// The local time of day, as the clock reads it.
struct LocalTime {
  int hour = 0;  // 0 … 23
  int minute = 0;
  int second = 0;  // 0 … 60 (a leap second)
  int millisecond = 0;
};

// The user's long time format. The defaults are what counts when a setting cannot be read.
struct TimeFormat {
  bool leadingZero = false;  // "hh" rather than "h"
  bool twelveHour = true;
  bool designatorFirst = false;
  std::string am = "am";
  std::string pm = "pm";
  std::string separator = ":";  // one character, perhaps several bytes of UTF-8
};

// Longest designator kept, in bytes; keeps the time text in a fixed buffer. Twice the longest
// any glibc locale has (as_IN's "পূৰ্ব্বাহ্ন", 33 bytes), so that none is cut.
inline constexpr std::size_t kMaxDesignatorBytes = 64;
inline constexpr std::size_t kMaxSeparatorBytes = 4;

// Room for designator, space, hour, two separators, minutes and seconds.
using TimeTextBuffer = std::array<char, kMaxDesignatorBytes + 1 + 2 + 2 * kMaxSeparatorBytes + 4>;

// A formatted time text, with where its hour begins (after a leading designator).
struct TimeText {
  std::string_view text;
  std::size_t hourStart = 0;
};

// Formats the time as the user's long time format prints it: [AMPM ]h[h]:mm:ss[ AMPM].
// Designators and separator beyond the limits above are cut.
TimeText formatTimeText(const LocalTime& time, const TimeFormat& format, TimeTextBuffer& out);

// The four field texts of one time text.
struct TimeFields {
  std::string_view hour;        // the hour digits alone
  std::string_view minuteTens;  // one character
  std::string_view minuteOnes;  // one character
  std::string_view seconds;     // two characters
};

// Cuts the fields at the first separator from the hour on, so a leading designator stays out even
// when it holds the separator. The hour is the run of digits right before it. Without a separator
// every field is empty; a cut past the end of the text yields what exists.
TimeFields splitTimeText(const TimeText& time, std::string_view separator);

}  // namespace tarvello
