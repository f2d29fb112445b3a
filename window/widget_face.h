#pragma once

#include <QLabel>
#include <QTimer>
#include <array>
#include <functional>

#include "face.h"

// The face on real widgets and Qt timers: the elements and labels are found by name in the
// window built from the layout; the timers are made here from the face's timer table.
class WidgetFace final : public QObject, public tarvello::FaceBackend {
  Q_OBJECT

 public:
  // Throws std::runtime_error when the layout lacks an element the face needs.
  explicit WidgetFace(QWidget& window);

  // Attaches a handler to each timer and starts them, in the table's order. Throws
  // std::runtime_error when the system gives no timer.
  void attach(const std::array<std::function<void()>, tarvello::kTimers.size()>& handlers);

  void showElement(tarvello::ElementId element, bool visible) override;
  void setLabelText(tarvello::LabelId label, std::string_view text) override;
  void enableTimer(tarvello::TimerId id, bool enabled) override;

  [[nodiscard]] QTimer& timer(tarvello::TimerId id) {
    return *timers_[static_cast<std::size_t>(id)];
  }
  [[nodiscard]] QWidget& elementWidget(tarvello::ElementId id) { return *elements_[id.index]; }

 private:
  std::array<QWidget*, tarvello::kElementCount> elements_{};
  std::array<QLabel*, tarvello::kLabelNames.size()> labels_{};
  std::array<QTimer*, tarvello::kTimers.size()> timers_{};
};
