#pragma once
// The picture widget of the minutes box.

#include <QImage>
#include <QWidget>

// A picture drawn at its own size from the top-left corner, opaque, cut to the widget's bounds.
// The `picture` property names the JPEG resource; load() decodes it.
class JpegPicture : public QWidget {
  Q_OBJECT

 public:
  explicit JpegPicture(QWidget* parent = nullptr);

  // Decodes the picture the layout names; throws std::runtime_error when it cannot.
  void load();
  [[nodiscard]] const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};
