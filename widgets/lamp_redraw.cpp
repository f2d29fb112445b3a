// A tick's changed lamps drawn into the backing store and flushed together.
#include "lamp_redraw.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "frame_panel.h"

// Collects changed lamps as one bounding rectangle per frame and draws them when the outermost
// batch closes, or at once outside a batch. Drawing goes into the backing store with a single
// flush, or falls back to update() on each frame.
LampRedraw::LampRedraw(QWidget& window) : QObject(&window), window_(window) {}

void LampRedraw::closeBatch() {
  if (--batches_ != 0) return;
  drawPending();
  // Reset only after drawPending has read it, so the request lasts for one outermost batch.
  repaintOnly_ = false;
}

void LampRedraw::changed(FramePanel& frame, int lamp) {
  const QRect area = frame.lampArea(lamp);
  const auto same = std::find_if(pending_.begin(), pending_.end(),
                                 [&frame](const Change& c) { return c.frame == &frame; });
  if (same != pending_.end()) {
    same->area |= area;
  } else {
    pending_.push_back({&frame, area, {}});
  }
  if (batches_ == 0) drawPending();
}

bool LampRedraw::canDrawDirectly() const {
  const QWindow* handle = window_.windowHandle();
  const QBackingStore* store = window_.backingStore();
  // A window off the screen keeps what it shows in its backing store until it comes back; only
  // a repaint brings that up to date.
  return handle != nullptr && handle->isExposed() && store != nullptr &&
         store->size() == window_.size() && window_.updatesEnabled();
}

void LampRedraw::drawPending() {
  if (pending_.empty()) return;
  if (repaintOnly_ || !canDrawDirectly()) {
    for (const Change& c : pending_) c.frame->update(c.area);
    pending_.clear();
    return;
  }
  QRegion area;
  for (Change& c : pending_) {
    // Worked out at drawing time, so a frame moved since its lamp changed is still drawn in place.
    c.offset = c.frame->mapTo(&window_, QPoint());
    area += c.area.translated(c.offset);
  }
  QBackingStore& store = *window_.backingStore();
  store.beginPaint(area);
  QPaintDevice* device = store.paintDevice();
  if (auto* image = device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
      image != nullptr && FramePanel::canWrite(*image)) {
    for (const Change& c : pending_) c.frame->writeArea(*image, c.area, c.offset);
  } else {
    QPainter p(device);
    for (const Change& c : pending_) c.frame->paintArea(p, c.area, c.offset);
  }
  store.endPaint();
  store.flush(area, window_.windowHandle());
  // Emptied before the signal, so a change reported from a connected slot starts a new list
  // instead of drawing these again.
  pending_.clear();
  emit drawn(area);
}
