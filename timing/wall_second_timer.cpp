// Arming for the next whole second, and falling back to a period.
#include "wall_second_timer.h"

#include <QSocketNotifier>
#include <algorithm>
#include <utility>

#include "refresh_instants.h"

namespace {

// How long a wall clock that stands still, or runs slower than real time, is waited for between
// looks: a few wakeups a second, and a clock that moves again shows within this.
constexpr std::chrono::milliseconds kWallClockRecheck{250};

bool sameInstant(timespec a, timespec b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

WallSecondTimer::WallSecondTimer(std::unique_ptr<TimerFd> timerFd,
                                 std::chrono::milliseconds fallbackPeriod, QObject* parent)
    : QObject(parent), timerFd_(std::move(timerFd)) {
  fallback_.setTimerType(Qt::PreciseTimer);
  fallback_.setInterval(fallbackPeriod);
  connect(&fallback_, &QTimer::timeout, this, &WallSecondTimer::timeout);
  waitForWallClock_.setSingleShot(true);
  connect(&waitForWallClock_, &QTimer::timeout, this, &WallSecondTimer::onWaited);
  if (timerFd_->descriptor() >= 0) {
    notifier_ = new QSocketNotifier(timerFd_->descriptor(), QSocketNotifier::Read, this);
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &WallSecondTimer::onReadable);
  }
}

void WallSecondTimer::start() {
  if (active_) return;
  active_ = true;
  if (notifier_ != nullptr && armAfter(timerFd_->now())) {
    notifier_->setEnabled(true);
  } else {
    fallBack();
  }
  // The face lights as soon as the event loop runs, not at the next whole second.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (active_) emit timeout();
      },
      Qt::QueuedConnection);
}

void WallSecondTimer::stop() {
  active_ = false;
  if (notifier_ != nullptr) notifier_->setEnabled(false);
  fallback_.stop();
  waitForWallClock_.stop();
}

void WallSecondTimer::onReadable() {
  const TimerFd::ReadResult result = timerFd_->read();
  if (result == TimerFd::ReadResult::NothingYet) return;
  if (result == TimerFd::ReadResult::Failed) {
    fallBack();
    emit timeout();
    return;
  }
  const timespec now = timerFd_->now();
  if (result == TimerFd::ReadResult::Expired && !tarvello::hasReached(now, armedFor_) &&
      sameInstant(tarvello::nextFaceChange(now), armedFor_)) {
    // Fired before the second began: the face cannot have changed; wait on for it. A kernel
    // that fires again at once keeps an instant the wall clock is not reaching (a clock that
    // stands still, or runs slow): arming it again would spin.
    if (std::exchange(rearmedEarly_, true)) {
      waitForWallClock(now);
    } else {
      arm(armedFor_);
    }
    return;
  }
  tickAfter(now);
}

void WallSecondTimer::tickAfter(timespec now) {
  rearmedEarly_ = false;
  // Armed from the time read before the tick, so a slow tick cannot skip the next second.
  armAfter(now);
  emit timeout();
}

void WallSecondTimer::waitForWallClock(timespec now) {
  const auto left = std::chrono::seconds(armedFor_.tv_sec - now.tv_sec) +
                    std::chrono::nanoseconds(armedFor_.tv_nsec - now.tv_nsec);
  waitForWallClock_.start(std::clamp(std::chrono::ceil<std::chrono::milliseconds>(left),
                                     std::chrono::milliseconds(1), kWallClockRecheck));
}

void WallSecondTimer::onWaited() {
  if (!active_ || timerFd_ == nullptr) return;
  const timespec now = timerFd_->now();
  if (!tarvello::hasReached(now, armedFor_) &&
      sameInstant(tarvello::nextFaceChange(now), armedFor_)) {
    waitForWallClock(now);
    return;
  }
  tickAfter(now);
}

bool WallSecondTimer::armAfter(timespec now) {
  if (!arm(tarvello::nextFaceChange(now))) return false;
  // The kernel reports only settings of the clock after the arming: one that came between the
  // reading and the arming and put the clock back would leave the timer waiting that long.
  const timespec after = tarvello::nextFaceChange(timerFd_->now());
  return after.tv_sec >= armedFor_.tv_sec || arm(after);
}

bool WallSecondTimer::arm(timespec at) {
  armedFor_ = at;
  if (timerFd_->armAt(at)) return true;
  fallBack();
  return false;
}

void WallSecondTimer::fallBack() {
  if (notifier_ != nullptr) {
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
  }
  waitForWallClock_.stop();
  // Closed, so that what the process holds says which way it ticks.
  timerFd_.reset();
  if (active_ && !fallback_.isActive()) fallback_.start();
}
