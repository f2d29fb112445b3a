#pragma once
// Lamps that changed, drawn straight to the screen.

#include <QObject>
#include <QRegion>
#include <vector>

class FramePanel;
class QWidget;

// Draws lamps that changed straight into the window's backing store and puts just them on the
// screen: one drawing and one flush for all the lamps a tick changed, nothing beneath them
// repainted, and no painter where the backing store is a plain 32-bit image. Where the window
// cannot take that (not shown, not on the screen), the frames repaint the lamps as widgets do.
class LampRedraw : public QObject {
  Q_OBJECT

 public:
  explicit LampRedraw(QWidget& window);

  // Changes made while a batch is open are drawn together as the last one closes; others at
  // once.
  void openBatch() { ++batches_; }
  void closeBatch();
  // Leaves what changed in the open batch to the window's next paint (one that is about to
  // come anyway, as when the window is shown again): nothing is drawn twice.
  void leaveToRepaint() { repaintOnly_ = true; }
  void changed(FramePanel& frame, int lamp);

 signals:
  // What was drawn straight to the screen, in window coordinates.
  void drawn(const QRegion& area);

 private:
  [[nodiscard]] bool canDrawDirectly() const;
  void drawPending();

  // What changed in one frame: the bounds of its lamps that changed. All the squares going
  // dark at a new minute are one area, not 59.
  struct Change {
    FramePanel* frame;
    QRect area;     // in the frame
    QPoint offset;  // of the frame in the window
  };
  QWidget& window_;
  int batches_ = 0;
  bool repaintOnly_ = false;
  std::vector<Change> pending_;
};
