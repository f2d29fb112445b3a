// Time formats derived from locale strings and read from installed locales.
#include <gtest/gtest.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>

#include <array>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <random>

#include "regional_settings.h"
#include "time_text.h"

namespace tarvello {
namespace {

// One row of locale strings with the format they must give. The strings stand in the order time
// format, twelve-hour format, am, pm; the expected fields follow in the order of the flags,
// designators and separator below.
struct LocaleCase {
  const char* name;
  LocaleTimeStrings strings;
  bool leadingZero, twelveHour, designatorFirst;
  std::string am, pm, separator;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class DeriveFormat : public ::testing::TestWithParam<LocaleCase> {};

// The rows pin the choices of deriveTimeFormat. The time format decides between 12 and 24 hours,
// so ko_KR stays at 24 although it has a twelve-hour format too. Text between the numbers becomes
// the separator only if it is the same in both places and holds no digit: "%H.%M.%S" gives ".",
// while "%H:%M.%S" and "%H1%M1%S" give ":". A format without an hour, or a "%r" that only leads
// back to itself, gives twelve hours without a leading zero.
TEST_P(DeriveFormat, FromTheLocaleStrings) {
  const LocaleCase& c = GetParam();
  const TimeFormat f = deriveTimeFormat(c.strings);
  EXPECT_EQ(f.leadingZero, c.leadingZero);
  EXPECT_EQ(f.twelveHour, c.twelveHour);
  EXPECT_EQ(f.designatorFirst, c.designatorFirst);
  EXPECT_EQ(f.am, c.am);
  EXPECT_EQ(f.pm, c.pm);
  EXPECT_EQ(f.separator, c.separator);
}

// Real glibc values, and shapes glibc allows.
INSTANTIATE_TEST_SUITE_P(
    Locales, DeriveFormat,
    ::testing::Values(
        LocaleCase{"en_US", {"%r", "%I:%M:%S %p", "AM", "PM"}, true, true, false, "AM", "PM", ":"},
        // No twelve-hour format of its own: "%r" is then glibc's "%I:%M:%S %p".
        LocaleCase{"gd_GB", {"%r", "", "m", "f"}, true, true, false, "m", "f", ":"},
        LocaleCase{"de_DE", {"%T", "", "", ""}, true, false, false, "", "", ":"},
        LocaleCase{"fi_FI", {"%H.%M.%S", "", "", ""}, true, false, false, "", "", "."},
        LocaleCase{"ko_KR",
                   {"%H시 %M분 %S초", "%p %I시 %M분 %S초", "오전", "오후"},
                   true,
                   false,
                   false,
                   "오전",
                   "오후",
                   ":"},
        LocaleCase{"zh_CN_ampm",
                   {"%r", "%p %I时%M分%S秒", "上午", "下午"},
                   true,
                   true,
                   true,
                   "上午",
                   "下午",
                   ":"},
        LocaleCase{"ja_JP_ampm",
                   {"%r", "%p%I時%M分%S秒", "午前", "午後"},
                   true,
                   true,
                   true,
                   "午前",
                   "午後",
                   ":"},
        LocaleCase{"en_GB_ampm",
                   {"%r", "%l:%M:%S %P %Z", "am", "pm"},
                   false,
                   true,
                   false,
                   "am",
                   "pm",
                   ":"},
        LocaleCase{"bg_BG", {"%k:%M:%S", "", "", ""}, false, false, false, "", "", ":"},
        LocaleCase{"ar_EG",
                   {"%Z %I:%M:%S %p", "%Z %I:%M:%S %p", "ص", "م"},
                   true,
                   true,
                   false,
                   "ص",
                   "م",
                   ":"},
        LocaleCase{"designator_holds_separator",
                   {"%p %I:%M:%S", "", "a:m", "p:m"},
                   true,
                   true,
                   true,
                   "a:m",
                   "p:m",
                   ":"},
        LocaleCase{
            "C", {"%H:%M:%S", "%I:%M:%S %p", "AM", "PM"}, true, false, false, "AM", "PM", ":"},
        LocaleCase{
            "no_pad_flag", {"%-I:%M:%S %p", "", "AM", "PM"}, false, true, false, "AM", "PM", ":"},
        LocaleCase{"zero_pad_flag", {"%0k:%M:%S", "", "", ""}, true, false, false, "", "", ":"},
        LocaleCase{"alt_digits", {"%OH:%OM:%OS", "", "", ""}, true, false, false, "", "", ":"},
        LocaleCase{"no_seconds", {"%R", "", "", ""}, true, false, false, "", "", ":"},
        LocaleCase{"mixed_separators", {"%H:%M.%S", "", "", ""}, true, false, false, "", "", ":"},
        LocaleCase{"no_separator", {"%H%M%S", "", "", ""}, true, false, false, "", "", ":"},
        LocaleCase{"digit_separator", {"%H1%M1%S", "", "", ""}, true, false, false, "", "", ":"},
        LocaleCase{
            "multibyte_separator", {"%H·%M·%S", "", "", ""}, true, false, false, "", "", "·"},
        LocaleCase{"no_hour", {"%M:%S", "", "AM", "PM"}, false, true, false, "AM", "PM", ":"},
        LocaleCase{"empty", {"", "", "", ""}, false, true, false, "", "", ":"},
        LocaleCase{"stray_percent", {"%H:%M:%S %", "", "", ""}, true, false, false, "", "", ":"},
        LocaleCase{"unknown_directives",
                   {"%Q%H:%M:%S%v%Z%z", "", "", ""},
                   true,
                   false,
                   false,
                   "",
                   "",
                   ":"},
        LocaleCase{"self_reference", {"%r", "%r", "AM", "PM"}, false, true, false, "AM", "PM", ":"},
        LocaleCase{
            "literal_percent", {"%%H %I:%M:%S", "", "", ""}, true, true, false, "", "", ":"}),
    [](const auto& info) { return std::string(info.param.name); });

// The morning string is 40 characters of three bytes, 120 bytes in all, and the afternoon string
// is 1000 single bytes. Single bytes can be cut exactly at the limit; the longer characters may
// have to end a little before it.
TEST(DeriveFormatLimits, OverlongDesignatorsAreCutOnACharacterBoundary) {
  std::string longAm;
  for (int i = 0; i < 40; ++i) longAm += "午";  // three bytes each
  const TimeFormat f = deriveTimeFormat({"%I:%M:%S %p", "", longAm, std::string(1000, 'P')});
  EXPECT_LE(f.am.size(), kMaxDesignatorBytes);
  // A remainder here would mean that the cut went through the middle of a character.
  EXPECT_EQ(f.am.size() % 3, 0U);
  EXPECT_EQ(f.pm, std::string(kMaxDesignatorBytes, 'P'));
}

// The strings arrive in capitals, so the lower case can come only from the "%P" in the format.
TEST(DeriveFormatLimits, LowerCaseDesignatorDirectiveLowersTheStrings) {
  const TimeFormat f = deriveTimeFormat({"%l:%M:%S %P", "", "AM", "PM"});
  EXPECT_EQ(f.am, "am");
  EXPECT_EQ(f.pm, "pm");
}

// Random formats from the pieces that matter: never a crash, always a usable format.
TEST(DeriveFormatLimits, RandomFormatsGiveASoundFormat) {
  // Some pieces are deliberately incomplete: a lone "%" or "%-" takes whatever piece lands after
  // it as its continuation, or ends the string. The byte 0xff occurs in no valid UTF-8 text.
  static constexpr std::array<std::string_view, 22> kPieces{
      "%",  "%H", "%I", "%k", "%l", "%M", "%S", "%p", "%P", "%r", "%T",
      "%R", ":",  ".",  "时", " ",  "%-", "%_", "%E", "%O", "%%", "\xff"};
  // The fixed seed gives the same formats on each run, so a failure can be repeated.
  std::mt19937 random(20261218);
  for (int round = 0; round < 20000; ++round) {
    std::string fmt, ampm;
    // Zero to eight pieces, so the empty format is drawn as well.
    for (int i = static_cast<int>(random() % 9); i > 0; --i)
      fmt += kPieces[random() % kPieces.size()];
    for (int i = static_cast<int>(random() % 5); i > 0; --i)
      ampm += kPieces[random() % kPieces.size()];
    // The same random strings also serve as designators, which can therefore hold separators and
    // percent signs themselves.
    const TimeFormat f = deriveTimeFormat({fmt, ampm, fmt, ampm});
    // With an empty separator splitTimeText finds no fields at all, so a derived format must not
    // have one.
    ASSERT_FALSE(f.separator.empty()) << fmt;
    ASSERT_LE(f.separator.size(), kMaxSeparatorBytes) << fmt;
    ASSERT_LE(f.am.size(), kMaxDesignatorBytes) << fmt;
    TimeTextBuffer buffer{};
    // For 21:05:09 the hour may read 21, 9 or 09 depending on the format, so only the minute tens
    // and the seconds are compared: they are the same in each format.
    const TimeFields fields = splitTimeText(formatTimeText({21, 5, 9}, f, buffer), f.separator);
    ASSERT_EQ(fields.minuteTens, "0") << fmt;
    ASSERT_EQ(fields.seconds, "09") << fmt;
  }
}

// Saves the locale variables when constructed and puts them back when destroyed, also when a
// failed ASSERT leaves the test early. Without it, one test's settings would leak into the next
// test in the same process.
class EnvironmentGuard {
 public:
  EnvironmentGuard() {
    // The values are copied into strings because a later setenv or unsetenv may invalidate the
    // pointer getenv returned. An unset variable is kept as nullopt, apart from one that is set
    // but empty.
    for (const char* v : kNames)
      saved_.emplace_back(getenv(v) ? std::optional<std::string>(getenv(v)) : std::nullopt);
  }
  ~EnvironmentGuard() {
    // Entry i of saved_ belongs to kNames[i]. A variable that was unset before is removed again
    // rather than set to an empty string.
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (saved_[i])
        setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }
  // A test that changes another variable must add it here, or the change outlives the test.
  static constexpr std::array<const char*, 4> kNames{"LC_ALL", "LC_TIME", "LANG", "LOCPATH"};

 private:
  std::vector<std::optional<std::string>> saved_;
};

// The variables are set from the weakest to the strongest and the weaker ones stay set, so each
// new answer shows that one variable overrides another and not merely that it is read.
TEST(TimeLocaleName, LcAllThenLcTimeThenLang) {
  EnvironmentGuard guard;
  unsetenv("LC_ALL"), unsetenv("LC_TIME"), unsetenv("LANG");
  EXPECT_EQ(timeLocaleName(), "C");
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(timeLocaleName(), "de_DE.UTF-8");
  setenv("LC_TIME", "fi_FI.UTF-8", 1);
  EXPECT_EQ(timeLocaleName(), "fi_FI.UTF-8");
  setenv("LC_ALL", "", 1);  // empty counts as unset
  EXPECT_EQ(timeLocaleName(), "fi_FI.UTF-8");
  setenv("LC_ALL", "en_US.UTF-8", 1);
  EXPECT_EQ(timeLocaleName(), "en_US.UTF-8");
}

// Compiles real locales into a private folder, so the test needs no installed locales.
class InstalledLocale : public ::testing::Test {
 protected:
  // Takes fi_FI.UTF-8 as the sign that the folder holds the compiled locales. GTEST_SKIP returns
  // from here, and gtest then does not run the test's body, so no test works with the wrong
  // locales.
  void SetUp() override {
    const char* dir = getenv("TARVELLO_TEST_LOCPATH");
    if (dir == nullptr || !std::filesystem::exists(std::filesystem::path(dir) / "fi_FI.UTF-8")) {
      GTEST_SKIP() << "the compiled test locales are not there";
    }
    setenv("LOCPATH", dir, 1);
  }

  // A member is constructed before SetUp runs, so the guard has saved the old LOCPATH by the time
  // SetUp replaces it.
  EnvironmentGuard guard_;
};

TEST_F(InstalledLocale, ReadsTheLocalesOwnFormat) {
  const TimeFormat us = readRegionalSettings("en_US.UTF-8");
  EXPECT_TRUE(us.twelveHour);
  EXPECT_EQ(us.pm, "PM");
  const TimeFormat de = readRegionalSettings("de_DE.UTF-8");
  EXPECT_FALSE(de.twelveHour);
  EXPECT_TRUE(de.leadingZero);
  EXPECT_EQ(readRegionalSettings("fi_FI.UTF-8").separator, ".");
  const TimeFormat zh = readRegionalSettings("zh_CN.UTF-8");
  EXPECT_FALSE(zh.twelveHour);  // its T_FMT is a 24-hour one
  // Korean writes a different word after each number, which gives no common separator, so the
  // colon stands in.
  const TimeFormat ko = readRegionalSettings("ko_KR.UTF-8");
  EXPECT_EQ(ko.separator, ":");
}

// What glibc's own strftime writes in a locale, in that locale's character set, converted to
// UTF-8 by iconv.
std::string glibcWrites(const std::string& localeName, const char* format, const LocalTime& t) {
  // LC_CTYPE is loaded along with LC_TIME because CODESET, asked for below, belongs to it; without
  // it the conversion would start from the wrong character set.
  locale_t loc =
      newlocale(LC_TIME_MASK | LC_CTYPE_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
  // The failure is returned as text, so the comparison in the test fails and shows the reason.
  if (loc == static_cast<locale_t>(nullptr)) return "(no locale " + localeName + ")";
  std::tm tm{};
  tm.tm_hour = t.hour, tm.tm_min = t.minute, tm.tm_sec = t.second;
  std::array<char, 256> written{};
  const std::size_t n = strftime_l(written.data(), written.size(), format, &tm, loc);
  // Copied into a string before freelocale, since the returned pointer may not be used once the
  // locale is freed.
  const std::string set = nl_langinfo_l(CODESET, loc);
  freelocale(loc);
  iconv_t convert = iconv_open("UTF-8", set.c_str());
  std::array<char, 1024> utf8{};
  char* from = written.data();
  char* to = utf8.data();
  std::size_t fromLeft = n, toLeft = utf8.size();
  const bool ok = iconv(convert, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1);
  iconv_close(convert);
  // iconv lowers toLeft by the bytes it writes, so the size of the buffer less toLeft is the
  // length of the result.
  return ok ? std::string(utf8.data(), utf8.size() - toLeft) : "(not convertible from " + set + ")";
}

struct GlibcCase {
  const char* locale;
  // What glibc writes that the clock's time text must equal: the locale's time format where the
  // clock's rule can follow it, else its twelve-hour form (ar_EG names the zone, which the clock
  // does not show; zh_HK writes 時分秒, which is no one separator).
  const char* format;
};

void PrintTo(const GlibcCase& c, std::ostream* os) { *os << c.locale; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one InstalledLocale already has.
class AsGlibcWritesIt : public InstalledLocale, public ::testing::WithParamInterface<GlibcCase> {};

TEST_P(AsGlibcWritesIt, TheTimeTextIsGlibcsInUtf8) {
  const TimeFormat format = readRegionalSettings(GetParam().locale);
  // 07:07:05 and 19:07:05 differ only in the designator on a twelve-hour clock, and midnight and
  // noon are the two hours it writes as 12.
  for (const LocalTime t :
       {LocalTime{7, 7, 5}, LocalTime{19, 7, 5}, LocalTime{0, 0, 0}, LocalTime{12, 0, 0}}) {
    TimeTextBuffer buffer{};
    EXPECT_EQ(formatTimeText(t, format, buffer).text,
              glibcWrites(GetParam().locale, GetParam().format, t))
        << t.hour << ":" << t.minute << ":" << t.second;
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, AsGlibcWritesIt,
                         ::testing::Values(GlibcCase{"el_GR.ISO-8859-7", "%X"},
                                           GlibcCase{"gd_GB.UTF-8", "%X"},
                                           GlibcCase{"as_IN.UTF-8", "%X"},
                                           GlibcCase{"ar_EG.ISO-8859-6", "%I:%M:%S %p"},
                                           GlibcCase{"zh_HK.BIG5-HKSCS", "%p %I:%M:%S"}),
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores in a case name, so
                           // "gd_GB.UTF-8" becomes "gd_GB_UTF_8".
                           std::string name = info.param.locale;
                           for (char& c : name) {
                             // The cast matters because isalnum is undefined for a negative char.
                             if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
                           }
                           return name;
                         });

// All three checks describe the C locale's "%H:%M:%S": 24 hours, a leading zero and a colon.
TEST_F(InstalledLocale, UnknownOrBrokenLocalesReadAsC) {
  for (const char* name : {"xx_YY.UTF-8", "", "../../etc/passwd", "de_DE.UTF-8@nonsense\n"}) {
    const TimeFormat f = readRegionalSettings(name);
    EXPECT_FALSE(f.twelveHour) << name;
    EXPECT_TRUE(f.leadingZero) << name;
    EXPECT_EQ(f.separator, ":") << name;
  }
}

}  // namespace
}  // namespace tarvello
