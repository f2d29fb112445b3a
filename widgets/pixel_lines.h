#pragma once
// The layout's one-pixel lines drawn as fills: a pen's line is one device pixel wide at any
// density, a filled pixel of the layout is as many as the density, with nothing beside it left.

#include <QColor>
#include <QRect>

class QPainter;
class QPalette;

// The outermost pixels of `r`, in `color`.
void fillEdge(QPainter& p, const QRect& r, const QColor& color);

// The two-pixel sunken edge of a panel covering `r`: dark over light outside, shadow over
// midlight inside, each light one owning the corners it shares.
void fillSunkenPanelEdge(QPainter& p, const QRect& r, const QPalette& palette);
