#pragma once
// A locale's character set, as glibc names it, and whether it is UTF-8.

#include <optional>
#include <string>

namespace tarvello {

// The character set of locale `name` loaded for the categories in `mask` (CODESET belongs to
// LC_CTYPE: a locale without it answers ASCII); nothing when the locale cannot be loaded.
std::optional<std::string> localeCodeset(const std::string& name, int mask);

// Whether glibc's name of a character set is UTF-8's.
bool isUtf8Codeset(const std::string& set);

}  // namespace tarvello
