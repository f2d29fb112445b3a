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
  // The wall clock has not reached the second the timer was armed for, though the kernel
  // says it has: wait on real time and look again, arming nothing.
  void waitForWallClock(timespec now);
  void onWaited();
  // The tick of a new second, and the timer armed for the next.
  void tickAfter(timespec now);
  // Arms for the next whole second after `now`; falls back when the system refuses.
  bool armAfter(timespec now);
  // Arms for `at`; falls back when the system refuses.
  bool arm(timespec at);
  void fallBack();

  std::unique_ptr<TimerFd> timerFd_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer fallback_;
  QTimer waitForWallClock_;
  timespec armedFor_{};
  // An expiry came before the wall clock reached armedFor_, and the timer was armed for it again.
  bool rearmedEarly_ = false;
  bool active_ = false;
};
