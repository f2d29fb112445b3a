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
  // The time text it shows points into its own buffer.
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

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
  // The time text of the last refresh, as the user's format writes it; empty before the first.
  [[nodiscard]] std::string_view timeText() const { return shown_.text; }

 private:
  Face face_;
  TimeSource& clock_;
  TimeFormat format_;
  TimeTextBuffer text_{};
  TimeText shown_{};
  std::optional<LocalTime> lastRead_;
};

}  // namespace tarvello
