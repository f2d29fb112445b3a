// The refresh tick, the group setters and the blink, each written as a table and one loop.
#include "clock_face.h"

#include "accepted_texts.h"

namespace tarvello {
namespace {

void setGroup(Face& face, Group group, std::span<const AcceptedRow> rows, std::string_view text) {
  if (const std::optional<int> lit = matchAcceptedText(rows, text)) face.lightFirst(group, *lit);
}

// The refresh tick's steps, in order: each stores its field, copies it to its readout label and
// calls its group's setter.
struct FieldStep {
  std::string_view TimeFields::*field;
  std::string FieldTexts::*text;
  LabelId label;
  void (ClockFace::*setter)();
};

const std::array<FieldStep, 4> kFieldSteps{{
    {&TimeFields::hour, &FieldTexts::hour, LabelId::HourReadout, &ClockFace::setHourBars},
    {&TimeFields::minuteTens, &FieldTexts::minuteTens, LabelId::MinuteTensReadout,
     &ClockFace::setMinuteTensBars},
    {&TimeFields::minuteOnes, &FieldTexts::minuteOnes, LabelId::MinuteOnesReadout,
     &ClockFace::setMinuteOnesBars},
    {&TimeFields::seconds, &FieldTexts::seconds, LabelId::SecondsReadout,
     &ClockFace::setSecondSquares},
}};

}  // namespace

void ClockFace::refresh() {
  const LocalTime now = clock_.now();
  // The face shows no fraction of a second: within the second last read, the text and so every
  // field, caption and element would come out as they stand.
  if (lastRead_ && lastRead_->second == now.second && lastRead_->minute == now.minute &&
      lastRead_->hour == now.hour) {
    return;
  }
  lastRead_ = now;
  shown_ = formatTimeText(now, format_, text_);
  const TimeFields fields = splitTimeText(shown_, format_.separator);
  for (const FieldStep& step : kFieldSteps) {
    std::string& text = fields_.*step.text;
    text.assign(fields.*step.field);
    face_.setCaption(step.label, text);
    (this->*step.setter)();
  }
}

std::string_view ClockFace::readTimeText() {
  return formatTimeText(clock_.now(), format_, readText_).text;
}

void ClockFace::lightDots() {
  face_.setEnabled(TimerId::LightDots, false);
  face_.setEnabled(TimerId::DarkenDots, true);
  face_.setVisible(element(Group::Dots, 1), true);
  face_.setVisible(element(Group::Dots, 2), true);
}

void ClockFace::darkenDots() {
  face_.setEnabled(TimerId::LightDots, true);
  face_.setEnabled(TimerId::DarkenDots, false);
  face_.setVisible(element(Group::Dots, 1), false);
  face_.setVisible(element(Group::Dots, 2), false);
}

void ClockFace::setHourBars() { setGroup(face_, Group::Hours, kHourRows, fields_.hour); }
void ClockFace::setMinuteTensBars() {
  setGroup(face_, Group::MinuteTens, kMinuteTensRows, fields_.minuteTens);
}
void ClockFace::setMinuteOnesBars() {
  setGroup(face_, Group::MinuteOnes, kMinuteOnesRows, fields_.minuteOnes);
}
void ClockFace::setSecondSquares() {
  setGroup(face_, Group::Seconds, kSecondsRows, fields_.seconds);
}

}  // namespace tarvello
