#pragma once
// Records what a window paints, for tests and benchmarks.

#include <QEvent>
#include <QPaintEvent>
#include <QRect>
#include <QWidget>
#include <functional>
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
      connect(redraw, &LampRedraw::drawn, this, &PaintRecorder::record);
    }
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const auto* w = static_cast<QWidget*>(watched);
      record(static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(&window_, QPoint())));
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
  // Told of each paint as it happens, with what it covers.
  std::function<void(const QRegion&)> onPaint;

 private:
  void record(const QRegion& area) {
    ++paints;
    for (const QRect& r : area) painted.push_back(r);
    if (onPaint) onPaint(area);
  }

  QWidget& window_;
};
