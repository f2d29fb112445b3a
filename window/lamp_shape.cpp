#include "lamp_shape.h"

#include <QPainter>
#include <QRegion>

#include "frame_panel.h"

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
  update();
}

void LampShape::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  if (lit_) {
    p.fillRect(paintedRect(), kLitColor);
    return;
  }
  // Opaque lit or dark, so a change repaints the lamp alone: no frame beneath, no new opaque
  // region for Qt to work out.
  if (const auto* frame = qobject_cast<const FramePanel*>(parentWidget())) {
    p.setClipRect(paintedRect());
    p.translate(-pos());
    frame->paintInterior(p);
  }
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
