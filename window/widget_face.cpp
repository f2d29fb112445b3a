// The face's elements, labels and timers found in the window and made.
#include "widget_face.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "lamp_shape.h"

namespace {

QString qtString(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

template <typename T>
T* findByName(QWidget& window, std::string_view name) {
  T* found = window.findChild<T*>(qtString(name));
  if (found == nullptr) {
    throw std::runtime_error("the window layout has no element " + std::string(name));
  }
  return found;
}

// Starting returns no result, so failure shows only as a timer still inactive. The message uses
// the object name, which the constructor sets before anything is started.
template <typename Timer>
void startOrFail(Timer& timer) {
  timer.start();
  if (!timer.isActive()) {
    throw std::runtime_error("the system gave no timer for " + timer.objectName().toStdString());
  }
}

// Calls `f` with whichever timer the binding holds.
template <typename Bound, typename F>
decltype(auto) withTimer(Bound& t, F&& f) {
  // Relies on exactly one pointer being set, as the constructor leaves it. `f` is compiled for
  // both timer types and must return the same type for each.
  return t.periodic != nullptr ? f(*t.periodic) : f(*t.wallSeconds);
}

}  // namespace

WidgetFace::WidgetFace(QWidget& window, const TimerFdFactory& makeTimerFd)
    : QObject(&window), window_(window), redraw_(new LampRedraw(window)) {
  for (int i = 0; i < tarvello::kElementCount; ++i) {
    const std::string name = tarvello::elementName({static_cast<std::uint8_t>(i)});
    auto* place = findByName<LampShape>(window, name);
    auto* frame = qobject_cast<FramePanel*>(place->parentWidget());
    if (frame == nullptr) {
      throw std::runtime_error("the window layout has element " + name + " outside a frame");
    }
    // takeLamp deletes the place, so neither `place` nor a second search by this name works
    // afterwards; frame and number are what remains to reach the lamp by.
    elements_[i] = {frame, frame->takeLamp(place)};
  }
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    labels_[i] = findByName<QLabel>(window, tarvello::kLabelNames[i]);
  }
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    const tarvello::TimerInfo& info = tarvello::kTimers[i];
    QObject* made = nullptr;
    if (info.ticks == tarvello::TimerTicks::EachWallSecond) {
      made = timers_[i].wallSeconds = new WallSecondTimer(makeTimerFd(), info.period, this);
    } else {
      auto* t = new QTimer(this);
      t->setTimerType(Qt::PreciseTimer);
      t->setInterval(info.period);
      made = timers_[i].periodic = t;
    }
    made->setObjectName(qtString(info.name));
  }
}

// Meant to run once: each call adds connections, and a second one would make every tick run its
// handler twice.
void WidgetFace::attach(const Handlers& handlers) {
  handlers_ = handlers;
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    if (QTimer* periodic = timers_[i].periodic) {
      const std::chrono::milliseconds period = tarvello::kTimers[i].period;
      connect(periodic, &QTimer::timeout, this, [this, periodic, period, i] {
        // A first period cut short on waking: the periods go on whole from this tick.
        if (periodic->intervalAsDuration() != period) periodic->setInterval(period);
        handlers_[i]();
      });
      startOrFail(*periodic);
    } else {
      connect(timers_[i].wallSeconds, &WallSecondTimer::timeout, this, handlers_[i]);
      startOrFail(*timers_[i].wallSeconds);
    }
  }
}

void WidgetFace::sleep(std::optional<tarvello::TimerId> due) {
  if (asleep_) return;
  asleep_ = true;
  sleepingNow_ = steadyNow_();
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    nextTick_[i].reset();
    // The remaining time has to be read before the timer is stopped below. A timer that was not
    // running keeps an empty entry, which is how waking knows to leave it off.
    if (QTimer* periodic = timers_[i].periodic; periodic != nullptr && periodic->isActive()) {
      nextTick_[i] = sleepingNow_ + periodic->remainingTimeAsDuration();
    } else if (timers_[i].wallSeconds != nullptr && timers_[i].wallSeconds->isActive()) {
      // For the wall-clock timer the value only marks it as enabled; its instant is never used for
      // a replay.
      nextTick_[i] = sleepingNow_;
    }
    withTimer(timers_[i], [](auto& timer) { timer.stop(); });
  }
  // The due timer has already begun its next period, so its remaining time would skip the
  // unhandled tick. Setting the tick to now makes waking replay it first. A timer that is not
  // enabled stays off.
  if (due && nextTick_[static_cast<std::size_t>(*due)]) {
    nextTick_[static_cast<std::size_t>(*due)] = sleepingNow_;
  }
}

// asleep_ stays true through the replay, so a handler that calls enableTimer edits nextTick_
// instead of starting real timers. Those start only when the replay has caught up with now.
void WidgetFace::wake() {
  if (!asleep_) return;
  const auto now = steadyNow_();
  // The ticks the periodic timers would have had, in order, each handler at its own instant.
  for (;;) {
    std::optional<std::size_t> next;
    int enabled = 0;
    for (std::size_t i = 0; i < timers_.size(); ++i) {
      if (timers_[i].periodic == nullptr || !nextTick_[i]) continue;
      ++enabled;
      // The earliest tick not after now wins; at equal instants the strict comparison keeps the
      // timer that comes first in the table.
      if (*nextTick_[i] <= now && (!next || *nextTick_[i] < *nextTick_[*next])) next = i;
    }
    if (!next) break;
    const auto period = tarvello::kTimers[*next].period;
    // A reference, so the changes below land in nextTick_ itself. With a period of 1000 ms and a
    // tick 4700 ms overdue, two whole cycles are skipped: the tick moves on 4000 ms and is
    // replayed 700 ms before now.
    auto& at = *nextTick_[*next];
    // With one timer running, the blink hands over and is back where it was after two ticks:
    // whole cycles of a long sleep are skipped, not run.
    if (enabled == 1) at += (now - at) / (2 * period) * (2 * period);
    // enableTimer counts from this instant, so a timer the handler enables ticks one period after
    // the replayed tick, not one period after waking.
    sleepingNow_ = at;
    // Moved on before the handler runs, because the handler may disable this very timer and empty
    // the entry `at` refers to.
    at += period;
    handlers_[*next]();
  }
  asleep_ = false;
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    if (!nextTick_[i]) continue;
    if (QTimer* periodic = timers_[i].periodic) {
      // The rest of the period it is in, to the millisecond above.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*nextTick_[i] - now);
      // The loop left every periodic tick later than now. start() also makes this remainder the
      // timer's interval; the slot connected in attach puts the full period back at the first
      // tick.
      periodic->start(std::max(left, std::chrono::milliseconds(0)));
      if (!periodic->isActive()) {
        throw std::runtime_error("the system gave no timer for " +
                                 periodic->objectName().toStdString());
      }
    } else {
      startOrFail(*timers_[i].wallSeconds);
    }
  }
  // Last, with asleep_ cleared and the timers running, so these handlers act on live timers. Each
  // runs once, however many seconds were slept through.
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    if (timers_[i].wallSeconds != nullptr && nextTick_[i]) handlers_[i]();
  }
}

void WidgetFace::showElement(tarvello::ElementId element, bool visible) {
  const BoundLamp& l = elements_[element.index];
  // Only a real change is passed on for drawing; showing a lamp that is already lit costs nothing.
  if (l.frame->setLampLit(l.lamp, visible)) redraw_->changed(*l.frame, l.lamp);
}

bool WidgetFace::isLit(tarvello::ElementId id) const {
  const BoundLamp& l = elements_[id.index];
  return l.frame->isLampLit(l.lamp);
}

QRect WidgetFace::placeOf(tarvello::ElementId id) const {
  const BoundLamp& l = elements_[id.index];
  // The lamp's area is in frame coordinates; mapTo adds the offsets of all parents between frame
  // and window.
  return l.frame->lampArea(l.lamp).translated(l.frame->mapTo(&window_, QPoint()));
}

void WidgetFace::setLabelText(tarvello::LabelId label, std::string_view text) {
  labels_[static_cast<std::size_t>(label)]->setText(qtString(text));
}

QTimer& WidgetFace::periodicTimer(tarvello::TimerId id) {
  QTimer* t = timers_[static_cast<std::size_t>(id)].periodic;
  if (t == nullptr) throw std::logic_error("not a periodic timer");
  return *t;
}

WallSecondTimer& WidgetFace::wallSecondTimer(tarvello::TimerId id) {
  WallSecondTimer* t = timers_[static_cast<std::size_t>(id)].wallSeconds;
  if (t == nullptr) throw std::logic_error("not a wall-clock timer");
  return *t;
}

// Asks the real timer, so during sleep the answer is false even for one noted as enabled. That is
// why enableTimer looks at nextTick_ first while asleep.
bool WidgetFace::isTimerActive(tarvello::TimerId id) const {
  return withTimer(timers_[static_cast<std::size_t>(id)],
                   [](const auto& timer) { return timer.isActive(); });
}

void WidgetFace::enableTimer(tarvello::TimerId id, bool enabled) {
  const auto i = static_cast<std::size_t>(id);
  if (asleep_) {
    // Noted only; a periodic timer enabled now ticks one period after the handler running.
    if (enabled != nextTick_[i].has_value()) {
      nextTick_[i] =
          enabled ? std::optional(sleepingNow_ + tarvello::kTimers[i].period) : std::nullopt;
    }
    // No system timer is touched here, so a failure to get one shows up in wake, not in this call.
    return;
  }
  // QTimer::start restarts a running timer; enabling one that runs must leave its period alone.
  if (enabled == isTimerActive(id)) return;
  withTimer(timers_[i], [enabled](auto& timer) {
    if (enabled) {
      startOrFail(timer);
    } else {
      timer.stop();
    }
  });
}
