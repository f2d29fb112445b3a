#pragma once
// The face on real widgets and Qt timers: the three operations for the window.

#include <QLabel>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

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

  // Throws std::runtime_error when the layout lacks an element the face needs.
  explicit WidgetFace(QWidget& window, const TimerFdFactory& makeTimerFd = systemTimerFd);

  // Attaches a handler to each timer and starts them, in the table's order. Throws
  // std::runtime_error when the system gives no timer.
  void attach(const std::array<std::function<void()>, tarvello::kTimers.size()>& handlers);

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
    explicit Batch(LampRedraw& redraw) : redraw_(redraw) { redraw_.openBatch(); }
    ~Batch() { redraw_.closeBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    LampRedraw& redraw_;
  };
  [[nodiscard]] Batch batch() { return Batch(*redraw_); }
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
};
