// The window built from the stored layout, and the face's handlers run as its timers tick.
#include "clock_window.h"

#include <malloc.h>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <exception>

#include "layout_scaling.h"
#include "ui_form1.h"

namespace {

// The sizes the program's icon is drawn in, every one handed to the window manager.
constexpr std::array kIconSizes{128, 96, 72, 64, 48, 32, 24, 16};

QIcon programIcon() {
  QIcon icon;
  for (int size : kIconSizes) {
    // With its size given, an image is read only when that size is wanted.
    icon.addFile(QStringLiteral(":/tarvello/icons/tarvello-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace

ClockWindow::ClockWindow(tarvello::TimeSource& clock, tarvello::TimeFormat format,
                         const WidgetFace::TimerFdFactory& makeTimerFd)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  // First, so that whatever asks for the window's accessible interface meets the clock's.
  accessibleClock_ = new AccessibleClock(
      [this] { return clockFace_ != nullptr ? clockFace_->timeText() : std::string_view(); },
      *this);
  substituteMissingFonts();
  // What the layout made is reached by name from here on; the generated pointers go with it.
  Ui::Form1 layout;
  layout.setupUi(this);

  const QScreen* screen = QGuiApplication::primaryScreen();
  fitFontToDensity(*this, screen != nullptr ? screen->logicalDotsPerInchY() : 96.0);
  scaleLayout(*this, fontMetrics().height(), storedTextHeight(*this));
  autoSize_ = autoSize(*this);
  setFixedSize(autoSize_);
  move(property("windowLeft").toInt(), property("windowTop").toInt());

  layout.Image1->load();

  // The frames take the lamps' places over and delete them.
  widgets_ = new WidgetFace(*this, makeTimerFd);
  clockFace_ = std::make_unique<tarvello::ClockFace>(*widgets_, clock, std::move(format));
  widgets_->attach({
      [this] { runHandler(&tarvello::ClockFace::lightDots); },
      [this] { runHandler(&tarvello::ClockFace::darkenDots); },
      [this] { refresh(); },
  });
}

void ClockWindow::refresh() {
  runHandler(&tarvello::ClockFace::refresh);
  accessibleClock_->announceChange();
}

void ClockWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Dragging an edge or a client's request changes nothing: the content's size stands.
  if (event->size() != autoSize_) resize(autoSize_);
}

void ClockWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (startUpFinished_) return;
  startUpFinished_ = true;
  QTimer::singleShot(0, this, &ClockWindow::finishStartUp);
}

void ClockWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Started minimised, it paints nothing until restored, and the taskbar wants the icon now.
  if (isMinimized() && !startUpFinished_) {
    startUpFinished_ = true;
    finishStartUp();
  }
}

void ClockWindow::finishStartUp() {
  setWindowIcon(programIcon());
  // The clock stays all day: what start-up freed (decoding buffers, the lamp places) goes back
  // to the system.
  malloc_trim(0);
}

void ClockWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The window has no maximise button, but a title bar Qt draws itself (on Wayland) offers one.
  if (event->type() == QEvent::WindowStateChange && windowState().testFlag(Qt::WindowMaximized)) {
    setWindowState(windowState() & ~Qt::WindowMaximized);
  }
}

void ClockWindow::runHandler(void (tarvello::ClockFace::*handler)()) {
  const WidgetFace::Batch drawTogether = widgets_->batch();
  try {
    (clockFace_.get()->*handler)();
  } catch (const std::exception& e) {
    reportTickFailure(this, QString::fromUtf8(e.what()));
  }
}

void reportTickFailure(QWidget* window, const QString& message) {
  std::fprintf(stderr, "tarvello: %s\n", message.toLocal8Bit().constData());
  // One dialog at a time: a tick that fails every time must not bury the desktop in them.
  static QPointer<QMessageBox> open;
  if (open != nullptr) return;
  open = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tarvello"), message, QMessageBox::Ok,
                         window);
  open->setAttribute(Qt::WA_DeleteOnClose);
  open->setModal(false);
  open->show();
}
