#pragma once
// Where the clock reads the time of day.

#include <ctime>

#include "time_text.h"

namespace tarvello {

// Where the clock reads the time; tests hand in chosen instants.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual LocalTime now() = 0;
};

// The wall clock in the system's time zone. The wall clock is read on every call, so a step of
// it or a resume from suspend shows at once; the time zone is looked at again once a second.
class SystemClock final : public TimeSource {
 public:
  LocalTime now() override;

 private:
  std::time_t convertedSecond_ = -1;
  std::tm converted_{};
};

}  // namespace tarvello
