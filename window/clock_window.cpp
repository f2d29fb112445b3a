// The window built from the stored layout, and the face's handlers run as its timers tick.
#include "clock_window.h"

#include <malloc.h>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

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
  // Asleep, the face is not kept up to date, and the time is read when asked.
  accessibleClock_ = new AccessibleClock(
      [this] {
        if (clockFace_ == nullptr) return std::string_view();
        return widgets_->isAsleep() ? clockFace_->readTimeText() : clockFace_->timeText();
      },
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
      [this] { tick(tarvello::TimerId::LightDots, &ClockWindow::lightDots); },
      [this] { tick(tarvello::TimerId::DarkenDots, &ClockWindow::darkenDots); },
      [this] { tick(tarvello::TimerId::Refresh, &ClockWindow::refresh); },
  });
}

bool ClockWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle()) {
    // Before the window handles it: the paint it brings draws the face of now.
    if (!unseen()) {
      wakeUp();
    } else {
      fallAsleep();
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool ClockWindow::unseen() const {
  // A window never shown has no platform window and runs as made (tests drive it so).
  const QWindow* handle = windowHandle();
  return handle != nullptr && !handle->isExposed();
}

void ClockWindow::tick(tarvello::TimerId timer, void (ClockWindow::*handler)()) {
  // Waking, the handlers run for the ticks missed.
  if (!widgets_->isAsleep() && unseen()) {
    fallAsleep(timer);
    return;
  }
  (this->*handler)();
}

void ClockWindow::fallAsleep(std::optional<tarvello::TimerId> due) {
  widgets_->sleep(due);
  // Qt's cache of pixmaps (the icon's, the style's) looks every 30 s for what it can let go;
  // out of sight nothing is drawn from it, and it is made again at the first paint back.
  QPixmapCache::clear();
}

void ClockWindow::wakeUp() {
  if (!widgets_->isAsleep()) return;
  const WidgetFace::Batch drawnByTheExpose = widgets_->batchForRepaint();
  try {
    widgets_->wake();
  } catch (const std::exception& e) {
    reportTickFailure(this, QString::fromUtf8(e.what()));
  }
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
  if (QWindow* handle = windowHandle(); handle != watchedWindow_) {
    handle->installEventFilter(this);
    watchedWindow_ = handle;
  }
  // Started minimised, it paints nothing until restored, and the taskbar wants the icon now.
  if (isMinimized() && !startUpFinished_) {
    startUpFinished_ = true;
    finishStartUp();
  }
}

void ClockWindow::finishStartUp() {
  setWindowIcon(programIcon());
  // The clock stays all day: what start-up freed (decoding buffers, the lamp places) goes back
  // to the system, and so do the threads that scaled the picture, which would otherwise each
  // wake once more to end.
  QThreadPool::globalInstance()->waitForDone();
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
