// Element names to elements and back, by the table of groups.
#include "elements.h"

#include <charconv>

namespace tarvello {

std::string elementName(ElementId id) {
  for (const GroupInfo& g : kGroups) {
    const int k = id.index - g.firstIndex;
    // Index 13 is past Hours (k = 13) but gives k = 1 in MinuteTens, hence "Minute20".
    if (k >= 0 && k < g.count) return std::string(g.prefix) + std::to_string((k + 1) * g.valueStep);
  }
  return {};
}

std::optional<ElementId> elementByName(std::string_view name) {
  for (const GroupInfo& g : kGroups) {
    // Two groups share the prefix "Minute", so a mismatch moves on to the next group: "Minute7"
    // fails the tens step and is found among the ones.
    if (!name.starts_with(g.prefix)) continue;
    const std::string_view digits = name.substr(g.prefix.size());
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool whole = ec == std::errc{} && end == digits.data() + digits.size();
    // Refusing a leading zero leaves each element one spelling, so "Sec05" matches nothing.
    if (!whole || digits.starts_with('0')) continue;
    if (value % g.valueStep != 0) continue;
    const int k = value / g.valueStep;
    if (k >= 1 && k <= g.count) return element(g.group, k);
  }
  return std::nullopt;
}

}  // namespace tarvello
