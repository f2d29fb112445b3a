#pragma once
// The clock's window: the stored layout fitted to the screen, its widgets handed to the face by
// name, and the three timers driving the face's handlers.

#include <QWidget>
#include <memory>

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
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void runHandler(void (tarvello::ClockFace::*handler)());
  // Once the face is on the screen: the icon, then the memory start-up no longer needs.
  void finishStartUp();

  QSize autoSize_;
  // The icon is for the window manager: its eight sizes are decoded once the face is on the
  // screen, not before it.
  bool startUpFinished_ = false;
  WidgetFace* widgets_ = nullptr;
  AccessibleClock* accessibleClock_ = nullptr;
  std::unique_ptr<tarvello::ClockFace> clockFace_;
};

// Shows a failure of a tick to the user and lets the event loop go on.
void reportTickFailure(QWidget* window, const QString& message);
