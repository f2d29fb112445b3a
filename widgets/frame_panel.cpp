// The frame's edge and bevel, and its lamps painted or written as pixels.
#include "frame_panel.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "lamp_shape.h"
#include "pixel_lines.h"

namespace {
// Keeps lamps as rectangles with a lit flag and draws them either through a painter or as raw
// pixels. Both ways run the same drawArea, which needs just two operations of its canvas: fill
// with a colour, and restore the interior. Changing a lamp's flag draws nothing; the caller passes
// the lamp's area to paintArea or writeArea afterwards. The raw way copies dark pixels from a
// cached image of the interior, which is dropped when the palette changes and rebuilt when format,
// ratio or size differ.
constexpr QRgb kLitColor = qRgb(255, 0, 0);

// Opaque colours have the same 32 bits in these formats.
constexpr std::array kWritableFormats{QImage::Format_RGB32, QImage::Format_ARGB32,
                                      QImage::Format_ARGB32_Premultiplied};
}  // namespace

class FramePanel::PainterCanvas {
 public:
  PainterCanvas(const FramePanel& frame, QPainter& p, QPoint origin)
      : frame_(frame), p_(p), origin_(origin) {}
  void fill(const QRect& r, QRgb color) { p_.fillRect(r.translated(origin_), QColor(color)); }
  void interior(const QRect& r) { frame_.paintInterior(p_, r, origin_); }

 private:
  const FramePanel& frame_;
  QPainter& p_;
  QPoint origin_;
};

class FramePanel::ImageCanvas {
 public:
  // Members are initialised in the order they are declared, so ratio_ must stay before
  // interiorOrigin_, which uses it. The cast to int loses nothing because canWrite accepts whole
  // ratios alone.
  ImageCanvas(const FramePanel& frame, QImage& image, QPoint origin)
      : frame_(frame),
        image_(image),
        bits_(image.bits()),
        ratio_(static_cast<int>(image.devicePixelRatio())),
        origin_(origin),
        interiorOrigin_((origin + frame.contentsRect().topLeft()) * ratio_) {}

  void fill(const QRect& r, QRgb color) {
    const QRect d = devicePixels(r);
    for (int y = d.top(); y <= d.bottom(); ++y) std::fill_n(line(y) + d.left(), d.width(), color);
  }
  void interior(const QRect& r) {
    // Made when a lamp first goes dark: most changes light one.
    const QImage& copy = frame_.interiorLike(image_);
    const QRect d = devicePixels(r);
    // Where to read in the cached interior, in device pixels. With origin (10, 20), ratio 2 and
    // the edge of 2, interiorOrigin_ is (24, 44); an area at (5, 6) of the frame lands at (30,
    // 52), so the copy starts at (6, 8).
    const QPoint from = d.topLeft() - interiorOrigin_;
    for (int y = d.top(); y <= d.bottom(); ++y) {
      const auto* source =
          reinterpret_cast<const quint32*>(copy.constScanLine(from.y() + y - d.top()));
      std::memcpy(line(y) + d.left(), source + from.x(), d.width() * sizeof(quint32));
    }
  }

 private:
  [[nodiscard]] QRect devicePixels(const QRect& r) const {
    const QRect moved = r.translated(origin_);
    // The cut to the image keeps the raw writes inside its memory. Where nothing is left, bottom
    // lies above top and the callers' loops run zero times.
    return QRect(moved.topLeft() * ratio_, moved.size() * ratio_) & image_.rect();
  }
  quint32* line(int y) { return reinterpret_cast<quint32*>(bits_ + y * image_.bytesPerLine()); }

  const FramePanel& frame_;
  QImage& image_;
  uchar* bits_;
  int ratio_;
  QPoint origin_;
  QPoint interiorOrigin_;
};

FramePanel::FramePanel(QWidget* parent) : QWidget(parent) {
  setContentsMargins(kEdgeWidth, kEdgeWidth, kEdgeWidth, kEdgeWidth);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

int FramePanel::takeLamp(LampShape* place) {
  // Like a shape drawn without a pen, a lamp covers one pixel short of its right and bottom
  // bounds, and only the frame's interior.
  const QRect area = QRect(place->pos(), place->size() - QSize(1, 1)) & contentsRect();
  // isHidden rather than !isVisible: a place in a window not yet shown is invisible as well, and
  // every lamp would start dark.
  lamps_.push_back({area, !place->isHidden()});
  delete place;
  // The number is the index in lamps_; lamps are only appended, so numbers given out earlier stay
  // valid.
  return static_cast<int>(lamps_.size()) - 1;
}

bool FramePanel::setLampLit(int lamp, bool lit) {
  if (lamps_[lamp].lit == lit) return false;
  lamps_[lamp].lit = lit;
  return true;
}

template <typename Canvas>
void FramePanel::drawArea(Canvas& canvas, const QRect& area) const {
  // Most often the area is one lit lamp: red alone covers it.
  for (const Lamp& l : lamps_) {
    if (l.lit && l.area.contains(area)) {
      canvas.fill(area, kLitColor);
      return;
    }
  }
  // The area may be the bounds of several changed lamps, so the interior goes over all of it first
  // and lamps still lit inside are put back on top.
  canvas.interior(area);
  for (const Lamp& l : lamps_) {
    if (const QRect part = l.area & area; l.lit && !part.isEmpty()) canvas.fill(part, kLitColor);
  }
}

void FramePanel::paintArea(QPainter& p, const QRect& area, QPoint origin) const {
  PainterCanvas canvas(*this, p, origin);
  drawArea(canvas, area & contentsRect());
}

bool FramePanel::canWrite(const QImage& image) {
  const qreal ratio = image.devicePixelRatio();
  return std::find(kWritableFormats.begin(), kWritableFormats.end(), image.format()) !=
             kWritableFormats.end() &&
         ratio >= 1 && ratio == std::floor(ratio);
}

void FramePanel::writeArea(QImage& image, const QRect& area, QPoint origin) const {
  ImageCanvas canvas(*this, image, origin);
  drawArea(canvas, area & contentsRect());
}

const QImage& FramePanel::interiorLike(const QImage& like) const {
  const qreal ratio = like.devicePixelRatio();
  const QRect in = contentsRect();
  // A dropped or never made interior_ has an invalid format, so this one test also covers the
  // first use and a palette change.
  if (interior_.format() != like.format() || interior_.devicePixelRatio() != ratio ||
      interior_.size() != in.size() * ratio) {
    interior_ = QImage(in.size() * ratio, like.format());
    interior_.setDevicePixelRatio(ratio);
    QPainter p(&interior_);
    // Shifted by the negated corner, the interior's top-left pixel lands at (0, 0) of the image,
    // without the edge around it.
    paintInterior(p, in, -in.topLeft());
  }
  return interior_;
}

void FramePanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) interior_ = QImage();
}

void FramePanel::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // The edge is drawn here alone: paintArea cuts to the contents rectangle, so redrawing a lamp
  // never touches it.
  fillSunkenPanelEdge(p, rect(), palette());
  paintArea(p, event->rect());
}

void FramePanel::paintInterior(QPainter& p, const QRect& within, QPoint origin) const {
  const QPalette& pal = palette();
  const QRect in = contentsRect();
  // Cut to `within` rather than clipped: a clip costs more than the fills.
  const auto fill = [&](const QRect& r, QPalette::ColorRole role) {
    if (const QRect part = r & within; !part.isEmpty()) {
      p.fillRect(part.translated(origin), pal.color(role));
    }
  };
  fill(in, QPalette::Window);
  // Raised bevel: highlight top and left, shadow right and bottom, the shadow owning the
  // top-right and bottom-left corners.
  fill(QRect(in.left(), in.top(), in.width() - 1, 1), QPalette::Light);
  fill(QRect(in.left(), in.top(), 1, in.height() - 1), QPalette::Light);
  fill(QRect(in.right(), in.top(), 1, in.height()), QPalette::Dark);
  fill(QRect(in.left(), in.bottom(), in.width(), 1), QPalette::Dark);
}
