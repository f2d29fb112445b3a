#include "tform1.h"

#include "accepted_texts.h"
#include "field_texts.h"

namespace tarvello {
namespace {

void setGroup(Face& face, Group group, std::span<const AcceptedRow> rows, std::string_view text) {
  if (const std::optional<int> lit = matchAcceptedText(rows, text)) face.lightFirst(group, *lit);
}

// The refresh tick's steps, in order: each stores its field, copies it to its readout label and
// calls its group's setter.
struct FieldStep {
  std::string_view TimeFields::*field;
  std::string* text;
  LabelId label;
  void (TForm1::*setter)();
};

const std::array<FieldStep, 4> kFieldSteps{{
    {&TimeFields::hour, &StundeText, LabelId::Label1, &TForm1::StundeSetzen},
    {&TimeFields::minuteTens, &MinuteZText, LabelId::Label2, &TForm1::MinuteZSetzen},
    {&TimeFields::minuteOnes, &MinuteEText, LabelId::Label3, &TForm1::MinuteESetzen},
    {&TimeFields::seconds, &SekundeText, LabelId::Label5, &TForm1::SekundeSetzen},
}};

}  // namespace

void TForm1::Timer3Timer() {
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
    step.text->assign(fields.*step.field);
    face_.setCaption(step.label, *step.text);
    (this->*step.setter)();
  }
}

void TForm1::Timer1Timer() {
  face_.setEnabled(TimerId::Timer1, false);
  face_.setEnabled(TimerId::Timer2, true);
  face_.setVisible(element(Group::Punkt, 1), true);
  face_.setVisible(element(Group::Punkt, 2), true);
}

void TForm1::Timer2Timer() {
  face_.setEnabled(TimerId::Timer1, true);
  face_.setEnabled(TimerId::Timer2, false);
  face_.setVisible(element(Group::Punkt, 1), false);
  face_.setVisible(element(Group::Punkt, 2), false);
}

void TForm1::StundeSetzen() { setGroup(face_, Group::Stunde, kStundeRows, StundeText); }
void TForm1::MinuteZSetzen() { setGroup(face_, Group::MinuteZ, kMinuteZRows, MinuteZText); }
void TForm1::MinuteESetzen() { setGroup(face_, Group::MinuteE, kMinuteERows, MinuteEText); }
void TForm1::SekundeSetzen() { setGroup(face_, Group::Sekunde, kSekundeRows, SekundeText); }

}  // namespace tarvello
