#pragma once
// A clock whose every reading is the next tick of one kind, for counting ticks.

#include "time_source.h"

namespace bench {

// Ticks of one kind, again and again: the same instant, a new second each tick, or each tick
// across the change of an hour.
class ScriptedClock : public tarvello::TimeSource {
 public:
  enum class Kind { Unchanged, NewSecond, NewHour };
  explicit ScriptedClock(Kind kind) : kind_(kind) {}
  tarvello::LocalTime now() override {
    ++calls_;
    switch (kind_) {
      case Kind::Unchanged:
        return {10, 47, 23, 0};
      case Kind::NewSecond:
        return {10, 47, static_cast<int>(calls_ % 60), 0};
      case Kind::NewHour:
        return calls_ % 2 == 0 ? tarvello::LocalTime{10, 59, 59, 999}
                               : tarvello::LocalTime{11, 0, 0, 0};
    }
    return {};
  }

 private:
  Kind kind_;
  long calls_ = 0;
};

}  // namespace bench
