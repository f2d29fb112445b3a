#pragma once
// What screen readers meet in the window: the time as one element of role clock.

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

class QAccessibleEvent;

// What a screen reader meets in the window: the caption, then the time as the user's format
// writes it (an element of role Clock). The bars, frames and picture only draw the same time,
// and the readouts are hidden halves of it: none of them is offered on its own.
class AccessibleClock final : public QObject {
  Q_OBJECT

 public:
  using TextSource = std::function<std::string_view()>;

  // `window` is the top-level whose one readable element this is: from here on, Qt's
  // accessibility offers the window as its caption with this one element in it, whenever and
  // however often it is asked. `text` may be asked for at once.
  AccessibleClock(TextSource text, QWidget& window);

  [[nodiscard]] QString text() const;
  // Tells a listening assistive technology that the time changed: at most once a second, and
  // nothing at all (not even a look at the text) while none listens.
  void announceChange();

  // Whether an assistive technology listens, and where an announcement goes: Qt's platform
  // accessibility unless a test says otherwise.
  using ListeningCheck = bool (*)();
  using Announcer = void (*)(QAccessibleEvent*);
  void setAccessibility(ListeningCheck listening, Announcer announce) {
    listening_ = listening;
    announce_ = announce;
  }
  // Where the time between announcements is read: the steady clock unless a test says otherwise.
  using SteadyNow = std::chrono::steady_clock::time_point (*)();
  void setSteadyClock(SteadyNow now) { steadyNow_ = now; }

 private:
  TextSource text_;
  ListeningCheck listening_;
  Announcer announce_;
  SteadyNow steadyNow_ = &std::chrono::steady_clock::now;
  std::string announced_;
  std::chrono::steady_clock::time_point lastAnnounced_{};
};
