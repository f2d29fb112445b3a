// The captioned box's etched border and caption.
#include "caption_box.h"

#include <QPainter>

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
  p.setBrush(Qt::NoBrush);
  p.setPen(pal.color(QPalette::Light));
  p.drawRect(QRect(1, top, width() - 1, height() - top).adjusted(0, 0, -1, -1));
  p.setPen(pal.color(QPalette::Dark));
  p.drawRect(QRect(0, top - 1, width() - 1, height() - top).adjusted(0, 0, -1, -1));

  if (title().isEmpty()) return;
  const QRect caption = captionRect();
  p.fillRect(caption, pal.color(QPalette::Window));
  p.setPen(pal.color(QPalette::WindowText));
  p.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
}
