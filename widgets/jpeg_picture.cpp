// The picture decoded from its resource and drawn.
#include "jpeg_picture.h"

#include <QFile>
#include <QPainter>
#include <stdexcept>

#include "jpeg_decoder.h"

// Reads the file that the `picture` property names, decodes it and keeps the result for painting.
// Both failures throw before image_ is assigned, so an earlier picture stays.
JpegPicture::JpegPicture(QWidget* parent) : QWidget(parent) {}

void JpegPicture::load() {
  const QString name = property("picture").toString();
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot open the picture " + name.toStdString());
  }
  const QByteArray bytes = file.readAll();
  const DecodedJpeg decoded = decodeJpeg({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size())});
  if (!decoded.error.empty()) {
    throw std::runtime_error("the picture " + name.toStdString() + " is broken: " + decoded.error);
  }
  // This image borrows decoded's buffer, hence the copy below. The row length is given because
  // rows are packed: 5 pixels take 15 bytes, where QImage would otherwise assume 16.
  QImage rgb(decoded.rgb.data(), decoded.width, decoded.height,
             static_cast<qsizetype>(decoded.width) * 3, QImage::Format_RGB888);
  image_ = rgb.convertToFormat(QImage::Format_RGB32);  // a deep copy in the fastest format to draw
  update();
}

void JpegPicture::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), image_);
}
