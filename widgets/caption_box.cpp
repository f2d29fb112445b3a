// The captioned box's etched border and caption.
#include "caption_box.h"

#include <QPainter>

#include "pixel_lines.h"

CaptionBox::CaptionBox(QWidget* parent) : QGroupBox(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect CaptionBox::captionRect() const {
  const QFontMetrics fm = fontMetrics();
  return {kCaptionLeft, 0, fm.horizontalAdvance(title()), fm.height()};
}

void CaptionBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Window));

  // The border line runs through the middle of the caption's height.
  const int top = fontMetrics().height() / 2;
  // Etched: a light line one pixel below and right of a dark one.
  fillEdge(p, QRect(1, top, width() - 1, height() - top), pal.color(QPalette::Light));
  fillEdge(p, QRect(0, top - 1, width() - 1, height() - top), pal.color(QPalette::Dark));

  if (title().isEmpty()) return;
  const QRect caption = captionRect();
  p.fillRect(caption, pal.color(QPalette::Window));
  p.setPen(pal.color(QPalette::WindowText));
  p.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
}
