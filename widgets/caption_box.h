#pragma once
// The captioned box that holds a group of frames.

#include <QGroupBox>

// A captioned box: an etched border line whose top is interrupted by the caption, drawn in the
// box's text colour on the box's background.
class CaptionBox : public QGroupBox {
  Q_OBJECT

 public:
  static constexpr int kCaptionLeft = 8;

  explicit CaptionBox(QWidget* parent = nullptr);

  // Where the caption is drawn, in the box's coordinates.
  [[nodiscard]] QRect captionRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
