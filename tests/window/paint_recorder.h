#pragma once

#include <QEvent>
#include <QPaintEvent>
#include <QRect>
#include <QWidget>
#include <vector>

// Records every paint event of a window and its children, in window coordinates.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget& window) : window_(window) {
    window.installEventFilter(this);
    for (QWidget* w : window.findChildren<QWidget*>()) w->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* w = static_cast<QWidget*>(watched);
      const QRect r = static_cast<QPaintEvent*>(event)->rect();
      painted.emplace_back(w->mapTo(&window_, r.topLeft()), r.size());
    }
    return false;
  }
  [[nodiscard]] long long area() const {
    long long a = 0;
    for (const QRect& r : painted) a += static_cast<long long>(r.width()) * r.height();
    return a;
  }
  std::vector<QRect> painted;

 private:
  QWidget& window_;
};
