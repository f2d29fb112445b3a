#include "widget_face.h"

#include <stdexcept>

namespace {

template <typename T>
T* findByName(QWidget& window, std::string_view name) {
  T* found =
      window.findChild<T*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  if (found == nullptr) {
    throw std::runtime_error("the window layout has no element " + std::string(name));
  }
  return found;
}

void startOrFail(QTimer& timer) {
  timer.start();
  if (!timer.isActive()) {
    throw std::runtime_error("the system gave no timer for " + timer.objectName().toStdString());
  }
}

}  // namespace

WidgetFace::WidgetFace(QWidget& window) : QObject(&window) {
  for (int i = 0; i < tarvello::kElementCount; ++i) {
    elements_[i] =
        findByName<QWidget>(window, tarvello::elementName({static_cast<std::uint8_t>(i)}));
  }
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    labels_[i] = findByName<QLabel>(window, tarvello::kLabelNames[i]);
  }
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    auto* t = new QTimer(this);
    t->setObjectName(QString::fromUtf8(tarvello::kTimers[i].name.data(),
                                       static_cast<qsizetype>(tarvello::kTimers[i].name.size())));
    t->setTimerType(Qt::PreciseTimer);
    t->setInterval(tarvello::kTimers[i].period);
    timers_[i] = t;
  }
}

void WidgetFace::attach(
    const std::array<std::function<void()>, tarvello::kTimers.size()>& handlers) {
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    connect(timers_[i], &QTimer::timeout, this, handlers[i]);
    startOrFail(*timers_[i]);
  }
}

void WidgetFace::showElement(tarvello::ElementId element, bool visible) {
  elements_[element.index]->setVisible(visible);
}

void WidgetFace::setLabelText(tarvello::LabelId label, std::string_view text) {
  labels_[static_cast<std::size_t>(label)]->setText(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void WidgetFace::enableTimer(tarvello::TimerId id, bool enabled) {
  QTimer& t = timer(id);
  // QTimer::start restarts a running timer; enabling one that runs must leave its period alone.
  if (enabled == t.isActive()) return;
  if (enabled) {
    startOrFail(t);
  } else {
    t.stop();
  }
}
