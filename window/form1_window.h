#pragma once

#include <QWidget>
#include <memory>

#include "accessible_clock.h"
#include "tform1.h"
#include "time_source.h"
#include "ui_form1.h"
#include "widget_face.h"

// The main window: the stored layout fitted to the screen, its widgets handed to the face by
// name, and the three timers driving the face's handlers.
class Form1Window : public QWidget {
  Q_OBJECT

 public:
  // Throws std::runtime_error when the window cannot be made (a broken layout or picture, no
  // timer).
  Form1Window(tarvello::TimeSource& clock, tarvello::TimeFormat format,
              const WidgetFace::TimerFdFactory& makeTimerFd = systemTimerFd);

  // The refresh tick as the timer delivers it: the face, then the time for assistive technology.
  void refresh();

  [[nodiscard]] tarvello::TForm1& form() { return *form_; }
  [[nodiscard]] ClockTime& clockTime() { return *clockTime_; }
  [[nodiscard]] WidgetFace& widgets() { return *widgets_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void runHandler(void (tarvello::TForm1::*handler)());
  // Once the face is on the screen: the icon, then the memory start-up no longer needs.
  void finishStartUp();

  Ui::Form1 ui_{};
  QSize autoSize_;
  // The icon is for the window manager: its eight sizes are decoded once the face is on the
  // screen, not before it.
  bool startUpFinished_ = false;
  WidgetFace* widgets_ = nullptr;
  ClockTime* clockTime_ = nullptr;
  std::unique_ptr<tarvello::TForm1> form_;
};

// Shows a failure of a tick to the user and lets the event loop go on.
void reportTickFailure(QWidget* window, const QString& message);
