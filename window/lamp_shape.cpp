#include "lamp_shape.h"

#include <QPainter>

namespace {
constexpr QColor kLitColor{255, 0, 0};
}

LampShape::LampShape(QWidget* parent) : QWidget(parent) {}

QRect LampShape::paintedRect() const {
  QRect painted(0, 0, width() - 1, height() - 1);
  if (const QWidget* frame = parentWidget()) painted &= frame->contentsRect().translated(-pos());
  return painted;
}

void LampShape::paintEvent(QPaintEvent* /*event*/) {
  QPainter(this).fillRect(paintedRect(), kLitColor);
}
