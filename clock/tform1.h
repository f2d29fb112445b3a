#pragma once

#include <optional>
#include <utility>

#include "face.h"
#include "time_source.h"
#include "time_text.h"

namespace tarvello {

// The clock face: its elements (held by Face, reached through the window's backend), the refresh
// tick, the group setters and the blink.
class TForm1 {
 public:
  TForm1(FaceBackend& window, TimeSource& clock, TimeFormat format)
      : face_(window), clock_(clock), format_(std::move(format)) {}

  // Refresh: reads the clock once, cuts the four field texts from that one time text and sets
  // every group from them.
  void Timer3Timer();
  // The lighting half of the blink.
  void Timer1Timer();
  // The darkening half of the blink.
  void Timer2Timer();

  void StundeSetzen();
  void MinuteZSetzen();
  void MinuteESetzen();
  void SekundeSetzen();

  [[nodiscard]] const Face& face() const { return face_; }

 private:
  Face face_;
  TimeSource& clock_;
  TimeFormat format_;
  TimeTextBuffer text_{};
  std::optional<LocalTime> lastRead_;
};

}  // namespace tarvello
