#pragma once

#include <QWidget>

class QPainter;

// A frame: a 2-pixel sunken edge around an interior that carries a 1-pixel raised bevel.
// The interior is the contents rectangle; what the frame holds is clipped to it.
class FramePanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kEdgeWidth = 2;

  explicit FramePanel(QWidget* parent = nullptr);

  // Paints the interior and its bevel in the frame's own coordinates, for what it holds to show
  // it without the frame repainting.
  void paintInterior(QPainter& p) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
