#pragma once
// The face on real widgets and Qt timers: the three operations for the window.

#include <QLabel>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "face.h"
#include "frame_panel.h"
#include "lamp_redraw.h"
#include "timer_fd.h"
#include "wall_second_timer.h"

// The face on real widgets and Qt timers: the elements and labels are found by name in the
// window built from the layout; the timers are made here from the face's timer table.
class WidgetFace final : public QObject, public tarvello::FaceBackend {
  Q_OBJECT

 public:
  using TimerFdFactory = std::function<std::unique_ptr<TimerFd>()>;
  using Handlers = std::array<std::function<void()>, tarvello::kTimers.size()>;
  using SteadyNow = std::chrono::steady_clock::time_point (*)();

  // Throws std::runtime_error when the layout lacks an element the face needs.
  explicit WidgetFace(QWidget& window, const TimerFdFactory& makeTimerFd = systemTimerFd);

  // Attaches a handler to each timer and starts them, in the table's order. Throws
  // std::runtime_error when the system gives no timer.
  void attach(const Handlers& handlers);

  // Asleep, no timer runs: the face's timers are only noted as enabled or not, and when each
  // periodic one would tick. `due` is a tick that came and was not handled.
  void sleep(std::optional<tarvello::TimerId> due = std::nullopt);
  // Runs the periodic timers' handlers for the ticks they would have had meanwhile, each as if
  // it had run on time (the blink in the phase it would have reached), starts the timers from
  // there, and runs the wall-clock timer's handler once: the face as it is now.
  void wake();
  [[nodiscard]] bool isAsleep() const { return asleep_; }
  // Where sleeping and waking read the time: the steady clock unless a test says otherwise.
  void setSteadyClock(SteadyNow now) { steadyNow_ = now; }

  void showElement(tarvello::ElementId element, bool visible) override;
  void setLabelText(tarvello::LabelId label, std::string_view text) override;
  void enableTimer(tarvello::TimerId id, bool enabled) override;

  // A timer that ticks each period (the blink's).
  [[nodiscard]] QTimer& periodicTimer(tarvello::TimerId id);
  // The timer that ticks at each whole second of the wall clock (the refresh).
  [[nodiscard]] WallSecondTimer& wallSecondTimer(tarvello::TimerId id);
  [[nodiscard]] bool isTimerActive(tarvello::TimerId id) const;
  [[nodiscard]] bool isLit(tarvello::ElementId id) const;
  // Where an element lies in the window.
  [[nodiscard]] QRect placeOf(tarvello::ElementId id) const;
  // Draws what changed meanwhile as it ends: one drawing for everything a tick changes.
  class Batch {
   public:
    explicit Batch(LampRedraw& redraw, bool leaveToRepaint = false) : redraw_(redraw) {
      redraw_.openBatch();
      if (leaveToRepaint) redraw_.leaveToRepaint();
    }
    ~Batch() { redraw_.closeBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    LampRedraw& redraw_;
  };
  [[nodiscard]] Batch batch() { return Batch(*redraw_); }
  // A batch whose changes the window's coming paint draws.
  [[nodiscard]] Batch batchForRepaint() { return Batch(*redraw_, true); }
  [[nodiscard]] LampRedraw& redraw() { return *redraw_; }

 private:
  // One of the two, as the timer table says.
  struct BoundTimer {
    QTimer* periodic = nullptr;
    WallSecondTimer* wallSeconds = nullptr;
  };

  // A lamp is drawn by the frame that holds it.
  struct BoundLamp {
    FramePanel* frame = nullptr;
    int lamp = 0;
  };

  QWidget& window_;
  LampRedraw* redraw_ = nullptr;
  std::array<BoundLamp, tarvello::kElementCount> elements_{};
  std::array<QLabel*, tarvello::kLabelNames.size()> labels_{};
  std::array<BoundTimer, tarvello::kTimers.size()> timers_{};
  Handlers handlers_;

  bool asleep_ = false;
  SteadyNow steadyNow_ = &std::chrono::steady_clock::now;
  // Asleep: the instant the periodic timers' handlers are running at, and for each enabled
  // timer its next tick (a periodic one) or only that it is enabled (the wall clock's).
  std::chrono::steady_clock::time_point sleepingNow_{};
  std::array<std::optional<std::chrono::steady_clock::time_point>, tarvello::kTimers.size()>
      nextTick_{};
};
