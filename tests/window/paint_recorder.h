#pragma once

#include <QEvent>
#include <QPaintEvent>
#include <QRect>
#include <QWidget>
#include <vector>

#include "lamp_redraw.h"

// Records what a window paints, in window coordinates: every paint event of it and its
// children, and the lamps drawn straight to the screen.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget& window) : window_(window) {
    window.installEventFilter(this);
    for (QWidget* w : window.findChildren<QWidget*>()) w->installEventFilter(this);
    for (LampRedraw* redraw : window.findChildren<LampRedraw*>()) {
      connect(redraw, &LampRedraw::drawn, this, [this](const QRegion& area) {
        ++paints;
        for (const QRect& r : area) painted.push_back(r);
      });
    }
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* w = static_cast<QWidget*>(watched);
      ++paints;
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
        painted.emplace_back(w->mapTo(&window_, r.topLeft()), r.size());
      }
    }
    return false;
  }
  [[nodiscard]] long long area() const {
    long long a = 0;
    for (const QRect& r : painted) a += static_cast<long long>(r.width()) * r.height();
    return a;
  }
  std::vector<QRect> painted;
  int paints = 0;  // paint events and drawings

 private:
  QWidget& window_;
};
