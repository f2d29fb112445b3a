#pragma once
// A bordered frame and the lamps it holds and draws.

#include <QImage>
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
  // Whether writeArea can write into `image`: 32 bits a pixel, a whole device pixel ratio.
  [[nodiscard]] static bool canWrite(const QImage& image);
  // The pixels paintArea paints, written straight into `image` (which canWrite), the frame's
  // origin at `origin` in the image's device-independent pixels: no painter to set up for the
  // few dozen pixels a change is.
  void writeArea(QImage& image, const QRect& area, QPoint origin) const;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Lamp {
    QRect area;
    bool lit = false;
  };

  class PainterCanvas;
  class ImageCanvas;
  // What paintArea and writeArea share: which pixels are red and which the interior's.
  template <typename Canvas>
  void drawArea(Canvas& canvas, const QRect& area) const;
  // The interior where it meets `within`, the frame's origin at `origin` of the painter.
  void paintInterior(QPainter& p, const QRect& within, QPoint origin = {}) const;
  // The interior as an image in the format and at the pixel ratio of `like`.
  const QImage& interiorLike(const QImage& like) const;

  std::vector<Lamp> lamps_;
  mutable QImage interior_;  // made when first needed, again when the palette changes
};
