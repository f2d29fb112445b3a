#pragma once

#include <QWidget>

// A lit element: a solid red rectangle without outline, seen when lit. Like a shape drawn
// with no pen it paints one pixel short of its right and bottom bounds, and only inside its
// frame's interior. Dark, it paints that interior as the frame does.
class LampShape : public QWidget {
  Q_OBJECT

 public:
  explicit LampShape(QWidget* parent = nullptr);

  // The area it paints, in its own coordinates.
  [[nodiscard]] QRect paintedRect() const;

  // Lighting and darkening leave the widget shown: a widget shown or hidden under the pointer
  // makes Qt ask the X server where the pointer is, a round trip on every change.
  void setLit(bool lit);
  [[nodiscard]] bool isLit() const { return lit_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The widget is only what it paints: opaque there, so lighting it repaints nothing beneath and
  // darkening it repaints no more than that.
  void fitMask();

  bool lit_ = true;
};
