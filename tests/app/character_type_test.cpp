// The character type the clock takes before Qt starts: UTF-8, every other category unchanged.
#include <gtest/gtest.h>
#include <langinfo.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "character_type.h"

namespace {

// Runs a table of locale environments against the real process environment. For each row the
// fixture saves and clears the variables listed here and sets the row's own, and the test then
// applies the change under test and loads the locale from the environment. Three category names
// and the active character set are compared with the row. Environment and locale belong to the
// whole process, so every case needs the set-up and tear-down around it. A locale variable left
// out of this list would leak from the caller's shell into the cases.
constexpr std::array kVariables{
    "LC_ALL",     "LANG",         "LC_CTYPE",       "LC_NUMERIC",       "LC_TIME",
    "LC_COLLATE", "LC_MONETARY",  "LC_MESSAGES",    "LC_PAPER",         "LC_NAME",
    "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

using Environment = std::map<std::string, std::string>;

struct CharacterTypeCase {
  const char* name;
  Environment environment;
  // False in the two rows whose LC_CTYPE is already UTF-8; there utf8CharacterType must return
  // nothing.
  bool changes;          // whether anything must change
  const char* ctype;     // what setlocale(LC_ALL, "") then gives LC_CTYPE
  const char* time;      // ... and LC_TIME
  const char* messages;  // ... and LC_MESSAGES
};

// googletest finds this by argument-dependent lookup and shows the name, where it would otherwise
// dump the bytes of the struct.
void PrintTo(const CharacterTypeCase& c, std::ostream* os) { *os << c.name; }

// The process's locale environment, for one case, and back afterwards.
class CharacterType : public ::testing::TestWithParam<CharacterTypeCase> {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("TARVELLO_TEST_LOCPATH");
    // The null test must come first, because a path cannot be built from a null pointer. One
    // locale folder stands for the whole set.
    if (dir == nullptr ||
        !std::filesystem::exists(std::filesystem::path(dir) / "de_DE.ISO-8859-1")) {
      // The skip returns from SetUp but TearDown still runs; with saved_ empty it then leaves the
      // listed variables alone.
      GTEST_SKIP() << "the compiled test locales are not there";
    }
    for (const char* v : kVariables) {
      const char* value = std::getenv(v);
      // The value is copied before unsetenv, which may invalidate the pointer from getenv. An
      // unset variable is kept as nullopt, apart from one set to an empty string.
      saved_[v] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(v);
    }
    // This follows the clearing loop, so that a row sees its own values and none of the caller's.
    for (const auto& [variable, value] : GetParam().environment) {
      setenv(variable.c_str(), value.c_str(), 1);
    }
    // glibc reads LOCPATH for every locale but C.UTF-8, which it finds in its own place too.
    setenv("LOCPATH", dir, 1);
  }
  void TearDown() override {
    for (const auto& [variable, value] : saved_) {
      if (value) {
        setenv(variable.c_str(), value->c_str(), 1);
      } else {
        unsetenv(variable.c_str());
      }
    }
    unsetenv("LOCPATH");
    // The test body loads a locale for the whole process; going back to C keeps it from reaching
    // later tests.
    std::setlocale(LC_ALL, "C");
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_P(CharacterType, IsUtf8AndLeavesTheOtherCategoriesAsTheyWere) {
  const CharacterTypeCase& c = GetParam();
  // Asked before anything is applied, so the answer is about the row's own environment.
  const auto changes = utf8CharacterType(&std::getenv);
  EXPECT_EQ(!changes.empty(), c.changes);
  applyUtf8CharacterType();
  // What Qt does first: take the locale from the environment.
  ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << "the environment no longer loads";
  // This asks the loaded locale for its character set, so it does not depend on how the locale is
  // spelled.
  EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
  // A null name makes setlocale report the category without changing it.
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), c.ctype);
  EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), c.time);
  EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), c.messages);
}

// LC_ALL outranks the single categories, which makes LcAllLatin1 the demanding row: LC_CTYPE must
// become de_DE.UTF-8 while LC_TIME and LC_MESSAGES stay de_DE.ISO-8859-1, and that cannot happen
// while LC_ALL still holds its old value.
INSTANTIATE_TEST_SUITE_P(
    Environments, CharacterType,
    ::testing::Values(
        CharacterTypeCase{"Utf8LangStays",
                          {{"LANG", "en_US.UTF-8"}},
                          false,
                          "en_US.UTF-8",
                          "en_US.UTF-8",
                          "en_US.UTF-8"},
        CharacterTypeCase{"Utf8LcAllStays",
                          {{"LC_ALL", "fi_FI.UTF-8"}},
                          false,
                          "fi_FI.UTF-8",
                          "fi_FI.UTF-8",
                          "fi_FI.UTF-8"},
        CharacterTypeCase{"NothingSet", {}, true, "C.UTF-8", "C", "C"},
        CharacterTypeCase{"LangC", {{"LANG", "C"}}, true, "C.UTF-8", "C", "C"},
        CharacterTypeCase{
            "LcAllC", {{"LC_ALL", "C"}, {"LC_TIME", "fi_FI.UTF-8"}}, true, "C.UTF-8", "C", "C"},
        CharacterTypeCase{"LcAllLatin1",
                          {{"LC_ALL", "de_DE.ISO-8859-1"}, {"LANG", "en_US.UTF-8"}},
                          true,
                          "de_DE.UTF-8",
                          "de_DE.ISO-8859-1",
                          "de_DE.ISO-8859-1"},
        CharacterTypeCase{"LangLatin1TimeFinnish",
                          {{"LANG", "de_DE.ISO-8859-1"}, {"LC_TIME", "fi_FI.UTF-8"}},
                          true,
                          "de_DE.UTF-8",
                          "fi_FI.UTF-8",
                          "de_DE.ISO-8859-1"},
        CharacterTypeCase{"CtypeCUnderUtf8Lang",
                          {{"LANG", "en_US.UTF-8"}, {"LC_CTYPE", "C"}},
                          true,
                          "C.UTF-8",
                          "en_US.UTF-8",
                          "en_US.UTF-8"},
        // glibc takes all categories or none: an unknown one leaves every category C.
        CharacterTypeCase{"UnknownLang", {{"LANG", "xx_XX.UTF-8"}}, true, "C.UTF-8", "C", "C"},
        CharacterTypeCase{"UnknownTimeUnderLatin1",
                          {{"LANG", "de_DE.ISO-8859-1"}, {"LC_TIME", "xx_XX"}},
                          true,
                          "C.UTF-8",
                          "C",
                          "C"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
