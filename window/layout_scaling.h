#pragma once
// The stored layout fitted to the screen's density.

#include <QWidget>

// The layout is drawn for a density and a text height that it stores with itself. These fit the
// window font to the screen and, where the font's text height differs, scale every element.

// The layout's font is a Windows font; where it is missing, the nearest in look and metrics
// (same text height, near the same widths). Install before anything measures the font.
void substituteMissingFonts();

// Sets the window font's pixel size for the screen's density.
void fitFontToDensity(QWidget& window, qreal dotsPerInch);

// The text height the layout assumes.
int storedTextHeight(const QWidget& window);

// Multiplies every element's edges by newHeight / oldHeight, each rounded.
void scaleLayout(QWidget& window, int newHeight, int oldHeight);

// The bounding box of the visible direct children, moved to the origin; the window takes its size.
QSize autoSize(QWidget& window);
