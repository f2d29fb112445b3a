#pragma once
// A label that only fixes the window's extent.

#include <QLabel>

// A label that only fixes the window's extent: it fills its bounds with the window colour and
// paints its caption in the text colour, clipped to its bounds.
class FixedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit FixedLabel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
