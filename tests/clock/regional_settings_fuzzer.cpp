// libFuzzer entry: the settings parser, the formatter and the cut on arbitrary locale strings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "regional_settings.h"

// Cuts the input at its first three 0x01 bytes into the four locale strings; the last keeps any
// further ones, and strings the input does not reach stay empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view parts[4];
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t end = i == 3 ? all.size() : all.find('\x01', start);
    parts[i] = all.substr(start, (end == std::string_view::npos ? all.size() : end) - start);
    start = end == std::string_view::npos ? all.size() : end + 1;
    if (start > all.size()) start = all.size();
  }
  const tarvello::TimeFormat f =
      tarvello::deriveTimeFormat({parts[0], parts[1], parts[2], parts[3]});
  tarvello::TimeTextBuffer buffer{};
  // These hours are the two ends of each half of the day.
  for (int hour : {0, 11, 12, 23}) {
    const auto fields =
        tarvello::splitTimeText(tarvello::formatTimeText({hour, 59, 58}, f, buffer), f.separator);
    // Whatever the strings were, second 58 must come back whole; the trap turns a wrong cut into a
    // crash that libFuzzer reports.
    if (fields.seconds != "58") __builtin_trap();
  }
  return 0;
}
