#include "lamp_shape.h"

#include <QPainter>
#include <QRegion>

namespace {
constexpr QColor kLitColor{255, 0, 0};
}

LampShape::LampShape(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

QRect LampShape::paintedRect() const {
  QRect painted(0, 0, width() - 1, height() - 1);
  if (const QWidget* frame = parentWidget()) painted &= frame->contentsRect().translated(-pos());
  return painted;
}

void LampShape::setLit(bool lit) {
  if (lit == lit_) return;
  lit_ = lit;
  // Opaque only while lit: dark, the frame beneath is repainted through it.
  setAttribute(Qt::WA_OpaquePaintEvent, lit);
  update();
}

void LampShape::paintEvent(QPaintEvent* /*event*/) {
  if (lit_) QPainter(this).fillRect(paintedRect(), kLitColor);
}

void LampShape::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  fitMask();
}

void LampShape::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitMask();
}

void LampShape::fitMask() { setMask(QRegion(paintedRect())); }
