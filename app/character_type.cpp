// The UTF-8 character type chosen as glibc and Qt would resolve the environment.
#include "character_type.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "locale_codeset.h"

namespace {

struct Category {
  const char* variable;
  int mask;
};

// Every category setlocale(LC_ALL, "") reads, LC_CTYPE first.
constexpr std::array kCategories{
    Category{"LC_CTYPE", LC_CTYPE_MASK},
    Category{"LC_NUMERIC", LC_NUMERIC_MASK},
    Category{"LC_TIME", LC_TIME_MASK},
    Category{"LC_COLLATE", LC_COLLATE_MASK},
    Category{"LC_MONETARY", LC_MONETARY_MASK},
    Category{"LC_MESSAGES", LC_MESSAGES_MASK},
    Category{"LC_PAPER", LC_PAPER_MASK},
    Category{"LC_NAME", LC_NAME_MASK},
    Category{"LC_ADDRESS", LC_ADDRESS_MASK},
    Category{"LC_TELEPHONE", LC_TELEPHONE_MASK},
    Category{"LC_MEASUREMENT", LC_MEASUREMENT_MASK},
    Category{"LC_IDENTIFICATION", LC_IDENTIFICATION_MASK},
};

std::string setValue(const EnvironmentLookup& environment, const char* variable) {
  const char* value = environment(variable);
  return value != nullptr ? value : "";
}

// The locale a category gets from the environment, as glibc resolves it.
std::string localeOf(const EnvironmentLookup& environment, const char* variable) {
  for (const char* name : {"LC_ALL", variable, "LANG"}) {
    std::string value = setValue(environment, name);
    if (!value.empty()) return value;
  }
  return "C";
}

// "de_DE.ISO-8859-1@euro" -> "de_DE.UTF-8", as Qt builds it.
std::string utf8Variant(std::string_view name) {
  name = name.substr(0, name.find('@'));
  name = name.substr(0, name.find('.'));
  return std::string(name) + ".UTF-8";
}

}  // namespace

std::vector<EnvironmentChange> utf8CharacterType(const EnvironmentLookup& environment) {
  // setlocale(LC_ALL, "") takes every category or, when one cannot be loaded, none ("C").
  std::array<std::string, kCategories.size()> locales;
  bool allLoad = true;
  for (std::size_t i = 0; i < kCategories.size(); ++i) {
    locales[i] = localeOf(environment, kCategories[i].variable);
    allLoad = allLoad && tarvello::localeCodeset(locales[i], kCategories[i].mask).has_value();
  }
  if (!allLoad) locales.fill("C");
  const std::optional<std::string> set = tarvello::localeCodeset(locales[0], LC_CTYPE_MASK);
  if (set && tarvello::isUtf8Codeset(*set)) return {};

  // Where Qt looks for another character type, in its order.
  std::optional<std::string> utf8;
  for (const std::string& candidate :
       {utf8Variant(locales[0]), std::string("C.UTF-8"), std::string("C.utf8")}) {
    const std::optional<std::string> candidateSet =
        tarvello::localeCodeset(candidate, LC_CTYPE_MASK);
    if (candidateSet && tarvello::isUtf8Codeset(*candidateSet)) {
      utf8 = candidate;
      break;
    }
  }
  if (!utf8) return {};

  std::vector<EnvironmentChange> changes{{"LC_CTYPE", *utf8}};
  // LC_ALL would override LC_CTYPE, and a category that cannot be loaded would undo them all:
  // every other category is then named on its own, with the locale it had.
  if (!setValue(environment, "LC_ALL").empty() || !allLoad) {
    for (std::size_t i = 1; i < kCategories.size(); ++i) {
      changes.push_back({kCategories[i].variable, locales[i]});
    }
    changes.push_back({"LC_ALL", std::nullopt});
  }
  return changes;
}

void applyUtf8CharacterType() {
  for (const EnvironmentChange& change : utf8CharacterType(&std::getenv)) {
    if (change.value) {
      setenv(change.variable.c_str(), change.value->c_str(), 1);
    } else {
      unsetenv(change.variable.c_str());
    }
  }
}
