#include "tform1.h"

#include "accepted_texts.h"
#include "field_texts.h"

namespace tarvello {
namespace {

void setGroup(Face& face, Group group, std::span<const AcceptedRow> rows, std::string_view text) {
  if (const std::optional<int> lit = matchAcceptedText(rows, text)) face.lightFirst(group, *lit);
}

}  // namespace

void TForm1::Timer3Timer() {
  const TimeFields fields =
      splitTimeText(formatTimeText(clock_.now(), format_, text_), format_.separator);

  StundeText.assign(fields.hour);
  face_.setCaption(LabelId::Label1, StundeText);
  StundeSetzen();

  MinuteZText.assign(fields.minuteTens);
  face_.setCaption(LabelId::Label2, MinuteZText);
  MinuteZSetzen();

  MinuteEText.assign(fields.minuteOnes);
  face_.setCaption(LabelId::Label3, MinuteEText);
  MinuteESetzen();

  SekundeText.assign(fields.seconds);
  face_.setCaption(LabelId::Label5, SekundeText);
  SekundeSetzen();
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
