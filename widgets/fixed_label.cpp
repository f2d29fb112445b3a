// The fixed label's background and caption.
#include "fixed_label.h"

#include <QPainter>

// Fills the whole widget before drawing the text, as the opaque-paint attribute requires: Qt then
// erases nothing beneath it beforehand.
FixedLabel::FixedLabel(QWidget* parent) : QLabel(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void FixedLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
}
