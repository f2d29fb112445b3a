// The layout's font fitted to the density, and every edge scaled with it.
#include "layout_scaling.h"

#include <QFontMetrics>
#include <cmath>

namespace {

int storedInt(const QWidget& window, const char* name) { return window.property(name).toInt(); }

// Multiplies in double, so the product cannot overflow an int, and rounds halves away from zero: 7
// scaled by 16/13 is 8.6, so 9.
int scaled(int value, int num, int den) {
  return static_cast<int>(std::lround(static_cast<double>(value) * num / den));
}

}  // namespace

void substituteMissingFonts() {
  QFont::insertSubstitutions(
      QStringLiteral("MS Sans Serif"),
      {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
}

void fitFontToDensity(QWidget& window, qreal dotsPerInch) {
  const int storedPpi = storedInt(window, "pixelsPerInch");
  const int fontHeight = std::abs(storedInt(window, "fontHeight"));
  QFont font = window.font();
  // A stored height of 11 at 96 dots per inch becomes 13.75 at 120, so 14 pixels.
  font.setPixelSize(static_cast<int>(std::lround(fontHeight * dotsPerInch / storedPpi)));
  window.setFont(font);
}

int storedTextHeight(const QWidget& window) { return storedInt(window, "textHeight"); }

void scaleLayout(QWidget& window, int newHeight, int oldHeight) {
  if (newHeight == oldHeight || oldHeight <= 0) return;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    const QRect g = w->geometry();
    const int left = scaled(g.left(), newHeight, oldHeight);
    const int top = scaled(g.top(), newHeight, oldHeight);
    // The far edges are scaled, not the width and height, so elements that touch still touch. At
    // 16/13, left 5 and width 5 give edges 6 and 12, and a neighbour starting at 10 also lands on
    // 12.
    const int right = scaled(g.left() + g.width(), newHeight, oldHeight);
    const int bottom = scaled(g.top() + g.height(), newHeight, oldHeight);
    w->setGeometry(left, top, right - left, bottom - top);
    // Only a font set on the widget itself needs scaling. One sized in points reports pixel size
    // -1 and is left as it is.
    if (w->testAttribute(Qt::WA_SetFont)) {
      QFont f = w->font();
      if (f.pixelSize() > 0) f.setPixelSize(scaled(f.pixelSize(), newHeight, oldHeight));
      w->setFont(f);
    }
  }
}

QSize autoSize(QWidget& window) {
  QRect box;
  for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isHidden()) box |= child->geometry();
  }
  if (box.topLeft() != QPoint(0, 0)) {
    // Hidden children move as well, which keeps their place relative to the visible ones.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      child->move(child->pos() - box.topLeft());
    }
  }
  return box.size();
}
