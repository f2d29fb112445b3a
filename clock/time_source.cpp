// The system's wall clock in the local time zone.
#include "time_source.h"

#include <time.h>

namespace tarvello {

LocalTime SystemClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (ts.tv_sec != convertedSecond_) {
    // The zone file is checked by tzset; once per second keeps a zone change within a second
    // without a file check on every millisecond tick.
    tzset();
    if (localtime_r(&ts.tv_sec, &converted_) == nullptr) converted_ = std::tm{};
    convertedSecond_ = ts.tv_sec;
  }
  return LocalTime{converted_.tm_hour, converted_.tm_min, converted_.tm_sec,
                   static_cast<int>(ts.tv_nsec / 1'000'000)};
}

}  // namespace tarvello
