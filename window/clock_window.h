#pragma once
// The clock's window: the stored layout fitted to the screen, its widgets handed to the face by
// name, and the three timers driving the face's handlers.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "accessible_clock.h"
#include "clock_face.h"
#include "time_source.h"
#include "widget_face.h"

class ClockWindow : public QWidget {
  Q_OBJECT

 public:
  // Throws std::runtime_error when the window cannot be made (a broken layout or picture, no
  // timer).
  ClockWindow(tarvello::TimeSource& clock, tarvello::TimeFormat format,
              const WidgetFace::TimerFdFactory& makeTimerFd = systemTimerFd);

  // The refresh tick as the timer delivers it: the face, then the time for assistive technology.
  void refresh();

  [[nodiscard]] tarvello::ClockFace& clockFace() { return *clockFace_; }
  [[nodiscard]] AccessibleClock& accessibleClock() { return *accessibleClock_; }
  [[nodiscard]] WidgetFace& widgets() { return *widgets_; }

 protected:
  // The window's exposure on the screen: hidden from sight, the clock sleeps.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // A timer's tick: its handler, or, while nobody can see the window, sleep. Asleep, no timer
  // runs; what the ticks would have done is done on waking (WidgetFace::wake).
  void tick(tarvello::TimerId timer, void (ClockWindow::*handler)());
  void lightDots() { runHandler(&tarvello::ClockFace::lightDots); }
  void darkenDots() { runHandler(&tarvello::ClockFace::darkenDots); }
  [[nodiscard]] bool unseen() const;
  void fallAsleep(std::optional<tarvello::TimerId> due = std::nullopt);
  // Shown again: the face of now and the blink's phase, drawn by the paint the exposure brings.
  void wakeUp();
  void runHandler(void (tarvello::ClockFace::*handler)());
  // Once the face is on the screen: the icon, then the memory start-up no longer needs.
  void finishStartUp();

  QSize autoSize_;
  // The icon is for the window manager: its eight sizes are decoded once the face is on the
  // screen, not before it.
  bool startUpFinished_ = false;
  QPointer<QWindow> watchedWindow_;
  WidgetFace* widgets_ = nullptr;
  AccessibleClock* accessibleClock_ = nullptr;
  std::unique_ptr<tarvello::ClockFace> clockFace_;
};

// Shows a failure of a tick to the user and lets the event loop go on.
void reportTickFailure(QWidget* window, const QString& message);
