#pragma once

#include <QWidget>

// A lit element: a solid red rectangle without outline, visible when lit. Like a shape drawn
// with no pen it paints one pixel short of its right and bottom bounds, and only inside its
// frame's interior.
class LampShape : public QWidget {
  Q_OBJECT

 public:
  explicit LampShape(QWidget* parent = nullptr);

  // The area it paints, in its own coordinates.
  [[nodiscard]] QRect paintedRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The widget is only what it paints: opaque there, so lighting it repaints nothing beneath and
  // darkening it repaints no more than that.
  void fitMask();
};
