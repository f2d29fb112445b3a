#pragma once
// The place of a lamp in the stored layout.

#include <QWidget>

// The place of a lamp in the stored layout: a solid red rectangle without outline, seen when
// lit. The frame that holds it takes the place over and draws the lamp itself (see FramePanel),
// so that no lamp is a widget of its own while the clock runs. Shown in the layout, it starts
// lit; hidden, dark.
class LampShape : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
};
