#pragma once
// A Qt timer that ticks at each whole second of the wall clock.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <memory>

#include "timer_fd.h"

class QSocketNotifier;

// Ticks at each whole second of the wall clock, at once when the wall clock is set, and once
// when the event loop starts: the instants a face without fractions of a second can change.
// Where the system has no wall-clock timer it ticks every `fallbackPeriod` instead.
class WallSecondTimer final : public QObject {
  Q_OBJECT

 public:
  WallSecondTimer(std::unique_ptr<TimerFd> timerFd, std::chrono::milliseconds fallbackPeriod,
                  QObject* parent = nullptr);

  void start();
  void stop();
  [[nodiscard]] bool isActive() const { return active_; }
  // False when it ticks on the fallback period.
  [[nodiscard]] bool followsWallClock() const { return notifier_ != nullptr; }
  [[nodiscard]] const QTimer& fallbackTimer() const { return fallback_; }

 signals:
  void timeout();

 private:
  void onReadable();
  // Arms for the next whole second after `now`; falls back when the system refuses.
  bool armAfter(timespec now);
  // Arms for `at`; falls back when the system refuses.
  bool arm(timespec at);
  void fallBack();

  std::unique_ptr<TimerFd> timerFd_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer fallback_;
  timespec armedFor_{};
  bool active_ = false;
};
