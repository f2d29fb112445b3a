#pragma once
// The clock face's behaviour: the refresh tick that cuts the time text into four field texts,
// the setters that light each group from its field text, and the two halves of the blink.

#include <optional>
#include <string>
#include <utility>

#include "face.h"
#include "time_source.h"
#include "time_text.h"

namespace tarvello {

// The texts the refresh tick last cut out of the time text, one per group; each setter reads
// its own.
struct FieldTexts {
  std::string hour;
  std::string minuteTens;
  std::string minuteOnes;
  std::string seconds;
};

// The face's elements are held by Face and reached through the window's backend.
class ClockFace {
 public:
  ClockFace(FaceBackend& window, TimeSource& clock, TimeFormat format)
      : face_(window), clock_(clock), format_(std::move(format)) {}
  // The time text it shows points into its own buffer.
  ClockFace(const ClockFace&) = delete;
  ClockFace& operator=(const ClockFace&) = delete;

  // Reads the clock once, cuts the four field texts from that one time text and sets every
  // group from them.
  void refresh();
  // The lighting half of the blink: the dots lit, the darkening timer's turn.
  void lightDots();
  // The darkening half of the blink: the dots dark, the lighting timer's turn.
  void darkenDots();

  // Each lights its group from its field text; a text the group does not accept changes nothing.
  void setHourBars();
  void setMinuteTensBars();
  void setMinuteOnesBars();
  void setSecondSquares();

  [[nodiscard]] const Face& face() const { return face_; }
  [[nodiscard]] FieldTexts& fields() { return fields_; }
  [[nodiscard]] const FieldTexts& fields() const { return fields_; }
  // The time text of the last refresh, as the user's format writes it; empty before the first.
  [[nodiscard]] std::string_view timeText() const { return shown_.text; }
  // The time text of the clock as it reads now, the face left as it is (the text stays valid
  // until the next call).
  [[nodiscard]] std::string_view readTimeText();

 private:
  Face face_;
  TimeSource& clock_;
  TimeFormat format_;
  FieldTexts fields_;
  TimeTextBuffer text_{};
  TimeText shown_{};
  TimeTextBuffer readText_{};
  std::optional<LocalTime> lastRead_;
};

}  // namespace tarvello
