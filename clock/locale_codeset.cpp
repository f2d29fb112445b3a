// Character sets of locales, through newlocale and nl_langinfo_l.
#include "locale_codeset.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace tarvello {

std::optional<std::string> localeCodeset(const std::string& name, int mask) {
  locale_t loc = newlocale(mask, name.c_str(), static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return std::nullopt;
  // The returned pointer belongs to the locale's data, so the text is copied before freelocale.
  std::string set = nl_langinfo_l(CODESET, loc);
  freelocale(loc);
  return set;
}

// Both spellings match in any letter case, so "utf8" counts as well as "UTF-8".
bool isUtf8Codeset(const std::string& set) {
  return strcasecmp(set.c_str(), "UTF-8") == 0 || strcasecmp(set.c_str(), "UTF8") == 0;
}

}  // namespace tarvello
