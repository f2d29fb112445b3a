#pragma once
// The character type made UTF-8 in the environment before Qt starts.

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Qt takes its character type from the environment and, where that is not UTF-8, switches to a
// UTF-8 one with a four-line warning at every start. Making the same switch in the environment
// before Qt starts keeps the start quiet; every other category keeps the locale it had.

// One variable to set, or to unset (no value).
struct EnvironmentChange {
  std::string variable;
  std::optional<std::string> value;
  bool operator==(const EnvironmentChange&) const = default;
};

// Looks a variable up; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// What to change so that setlocale(LC_ALL, "") gives a UTF-8 character type: nothing where it
// already does, or where no UTF-8 locale can be had (Qt says so then).
std::vector<EnvironmentChange> utf8CharacterType(const EnvironmentLookup& environment);

// Makes those changes in the process's environment. Call it before QApplication exists, and
// after reading whatever locale name the program itself needs.
void applyUtf8CharacterType();
