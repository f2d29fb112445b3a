#include "frame_panel.h"

#include <qdrawutil.h>
#include <QPainter>

FramePanel::FramePanel(QWidget* parent) : QWidget(parent) {
  setContentsMargins(kEdgeWidth, kEdgeWidth, kEdgeWidth, kEdgeWidth);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void FramePanel::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  qDrawWinPanel(&p, rect(), palette(), /*sunken=*/true);
  paintInterior(p);
}

void FramePanel::paintInterior(QPainter& p) const {
  const QPalette& pal = palette();
  const QRect in = contentsRect();
  p.fillRect(in, pal.color(QPalette::Window));
  // Raised bevel: highlight top and left, shadow right and bottom, the shadow owning the
  // top-right and bottom-left corners.
  p.fillRect(QRect(in.left(), in.top(), in.width() - 1, 1), pal.color(QPalette::Light));
  p.fillRect(QRect(in.left(), in.top(), 1, in.height() - 1), pal.color(QPalette::Light));
  p.fillRect(QRect(in.right(), in.top(), 1, in.height()), pal.color(QPalette::Dark));
  p.fillRect(QRect(in.left(), in.bottom(), in.width(), 1), pal.color(QPalette::Dark));
}
