// One-pixel lines as filled rectangles.
#include "pixel_lines.h"

#include <QPainter>
#include <QPalette>

void fillEdge(QPainter& p, const QRect& r, const QColor& color) {
  p.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
  p.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
  p.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
}

void fillSunkenPanelEdge(QPainter& p, const QRect& r, const QPalette& palette) {
  const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
  if (w < 2 || h < 2) return;
  const QColor dark = palette.color(QPalette::Dark);
  const QColor light = palette.color(QPalette::Light);
  // Outside: dark along the top and left, light along the bottom and right.
  p.fillRect(QRect(x, y, w - 1, 1), dark);
  p.fillRect(QRect(x, y, 1, h - 1), dark);
  p.fillRect(QRect(x, y + h - 1, w, 1), light);
  p.fillRect(QRect(x + w - 1, y, 1, h), light);
  if (w <= 4 || h <= 4) return;
  const QColor shadow = palette.color(QPalette::Shadow);
  const QColor midlight = palette.color(QPalette::Midlight);
  // Inside: shadow along the top and left, midlight along the bottom and right.
  p.fillRect(QRect(x + 1, y + 1, w - 3, 1), shadow);
  p.fillRect(QRect(x + 1, y + 1, 1, h - 3), shadow);
  p.fillRect(QRect(x + 1, y + h - 2, w - 2, 1), midlight);
  p.fillRect(QRect(x + w - 2, y + 1, 1, h - 2), midlight);
}
