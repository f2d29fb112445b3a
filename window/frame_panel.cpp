#include "frame_panel.h"

#include <qdrawutil.h>
#include <QPaintEvent>
#include <QPainter>

#include "lamp_shape.h"

namespace {
constexpr QColor kLitColor{255, 0, 0};
}

FramePanel::FramePanel(QWidget* parent) : QWidget(parent) {
  setContentsMargins(kEdgeWidth, kEdgeWidth, kEdgeWidth, kEdgeWidth);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

int FramePanel::takeLamp(LampShape* place) {
  // Like a shape drawn without a pen, a lamp covers one pixel short of its right and bottom
  // bounds, and only the frame's interior.
  const QRect area = QRect(place->pos(), place->size() - QSize(1, 1)) & contentsRect();
  lamps_.push_back({area, !place->isHidden()});
  delete place;
  return static_cast<int>(lamps_.size()) - 1;
}

bool FramePanel::setLampLit(int lamp, bool lit) {
  if (lamps_[lamp].lit == lit) return false;
  lamps_[lamp].lit = lit;
  return true;
}

void FramePanel::paintArea(QPainter& p, const QRect& area, QPoint origin) const {
  // Most often the area is one lit lamp: red alone covers it.
  for (const Lamp& l : lamps_) {
    if (l.lit && l.area.contains(area)) {
      p.fillRect(area.translated(origin), kLitColor);
      return;
    }
  }
  paintInterior(p, area, origin);
  for (const Lamp& l : lamps_) {
    if (const QRect part = l.area & area; l.lit && !part.isEmpty()) {
      p.fillRect(part.translated(origin), kLitColor);
    }
  }
}

void FramePanel::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  qDrawWinPanel(&p, rect(), palette(), /*sunken=*/true);
  paintArea(p, contentsRect() & event->rect());
}

void FramePanel::paintInterior(QPainter& p, const QRect& within, QPoint origin) const {
  const QPalette& pal = palette();
  const QRect in = contentsRect();
  // Cut to `within` rather than clipped: a clip costs more than the fills.
  const auto fill = [&](const QRect& r, QPalette::ColorRole role) {
    if (const QRect part = r & within; !part.isEmpty()) {
      p.fillRect(part.translated(origin), pal.color(role));
    }
  };
  fill(in, QPalette::Window);
  // Raised bevel: highlight top and left, shadow right and bottom, the shadow owning the
  // top-right and bottom-left corners.
  fill(QRect(in.left(), in.top(), in.width() - 1, 1), QPalette::Light);
  fill(QRect(in.left(), in.top(), 1, in.height() - 1), QPalette::Light);
  fill(QRect(in.right(), in.top(), 1, in.height()), QPalette::Dark);
  fill(QRect(in.left(), in.bottom(), in.width(), 1), QPalette::Dark);
}
