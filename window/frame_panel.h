#pragma once

#include <QRect>
#include <QWidget>
#include <vector>

class LampShape;
class QPainter;

// A frame: a 2-pixel sunken edge around an interior that carries a 1-pixel raised bevel.
// The interior is the contents rectangle. The lamps laid out in it are drawn by the frame: a lit
// lamp is red over its area, a dark one shows the interior there.
class FramePanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kEdgeWidth = 2;

  explicit FramePanel(QWidget* parent = nullptr);

  // Takes over a lamp laid out in this frame: from now on the frame draws it, lit as the place
  // was shown, and the place itself is deleted. Returns the lamp's number in this frame.
  int takeLamp(LampShape* place);

  [[nodiscard]] bool isLampLit(int lamp) const { return lamps_[lamp].lit; }
  // False when the lamp already was so. Draws nothing: whoever lights it has it drawn.
  bool setLampLit(int lamp, bool lit);
  // What the lamp covers, in the frame's coordinates.
  [[nodiscard]] QRect lampArea(int lamp) const { return lamps_[lamp].area; }
  // Paints the interior and its lamps as they are now where they meet `area` (frame
  // coordinates), the frame's origin at `origin` of the painter.
  void paintArea(QPainter& p, const QRect& area, QPoint origin = {}) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The interior where it meets `within`, the frame's origin at `origin` of the painter.
  void paintInterior(QPainter& p, const QRect& within, QPoint origin = {}) const;

  struct Lamp {
    QRect area;
    bool lit = false;
  };
  std::vector<Lamp> lamps_;
};
