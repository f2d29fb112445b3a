#pragma once
// The user's long time format, as the locale's time strings say it.

#include <string>
#include <string_view>

#include "time_text.h"

namespace tarvello {

// What a locale says of the time of day, as glibc's nl_langinfo gives it.
struct LocaleTimeStrings {
  std::string_view tFmt;      // T_FMT
  std::string_view tFmtAmPm;  // T_FMT_AMPM, used where T_FMT is "%r"
  std::string_view am;        // AM_STR
  std::string_view pm;        // PM_STR
};

// Derives the user's long time format from the locale's strings. A format with no recognisable
// hour cannot be read: the TimeFormat defaults count then, with the locale's designators.
TimeFormat deriveTimeFormat(const LocaleTimeStrings& strings);

// The locale that governs LC_TIME: LC_ALL, else LC_TIME, else LANG; "C" when none is set.
std::string timeLocaleName();

// Reads the named locale's time strings; a locale that is not installed or cannot be read
// counts as the C locale, as for every program.
TimeFormat readRegionalSettings(const std::string& localeName);

}  // namespace tarvello
