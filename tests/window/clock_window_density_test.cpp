// The face at the density the test runs at (QT_SCALE_FACTOR): along every line through a frame,
// a lamp or a box the colours come in the runs of the 1 × face, each the density times as long
// give or take a device pixel; no seam, no unpainted device pixel, no blend.
#include <QPainter>
#include <cmath>
#include <sstream>
#include <vector>

#include "caption_box.h"
#include "colour_runs.h"
#include "frame_panel.h"
#include "window_fixture.h"

namespace tarvello::support {
namespace {

// A line of the face in window coordinates: `length` pixels from `from`, along x or y.
struct Line {
  std::string what;
  QPoint from;
  int length;
  bool horizontal;
};

std::vector<ColourRun> runsAlong(const QImage& image, const Line& line, qreal scale) {
  const int start = deviceBoundary(line.horizontal ? line.from.x() : line.from.y(), scale);
  const int end =
      deviceBoundary((line.horizontal ? line.from.x() : line.from.y()) + line.length, scale);
  const int across = deviceBoundary(line.horizontal ? line.from.y() : line.from.x(), scale);
  return runsOf(
      [&](int d) {
        return (line.horizontal ? image.pixel(d, across) : image.pixel(across, d)) & 0xFFFFFFU;
      },
      start, end);
}

// Through the middle of every frame both ways, and across the edges of both boxes (clear of
// their captions and of the picture, which the font and the image scaling draw).
std::vector<Line> linesThroughTheFace(const ClockWindow& window) {
  std::vector<Line> lines;
  for (const FramePanel* frame : window.findChildren<FramePanel*>()) {
    const QRect r(frame->mapTo(&window, QPoint()), frame->size());
    const std::string name = frame->objectName().toStdString();
    lines.push_back({name + " across", {r.left(), r.center().y()}, r.width(), true});
    lines.push_back({name + " down", {r.center().x(), r.top()}, r.height(), false});
  }
  for (const CaptionBox* box : window.findChildren<CaptionBox*>()) {
    const QRect r(box->mapTo(&window, QPoint()), box->size());
    const std::string name = box->objectName().toStdString();
    lines.push_back({name + " across", {r.left(), r.bottom() - 4}, r.width(), true});
    lines.push_back({name + " down", {r.left() + 4, r.top()}, r.height(), false});
  }
  return lines;
}

TEST_F(WindowTest, AtThisDensityEveryLineHasTheRunsOfTheFace) {
  const qreal scale = window->devicePixelRatio();
  for (const auto& [time, dotsLit] :
       {std::pair{LocalTime{12, 59, 59}, true}, std::pair{LocalTime{1, 0, 0}, false},
        std::pair{LocalTime{10, 47, 24}, true}}) {
    showTime(time, dotsLit);
    QImage face(window->size(), QImage::Format_RGB32);
    face.setDevicePixelRatio(1);
    window->render(&face);
    const QImage scaled = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const Line& line : linesThroughTheFace(*window)) {
      const std::vector<ColourRun> want = runsAlong(face, line, 1);
      const std::vector<ColourRun> got = runsAlong(scaled, line, scale);
      const bool alike = sameRunsAtScale(want, got, scale);
      EXPECT_TRUE(alike) << line.what << " at " << time.hour << ":" << time.minute << ":"
                         << time.second << ", density " << scale << "\n  1 ×: " << describe(want)
                         << "\n  now: " << describe(got);
    }
  }
}

}  // namespace
}  // namespace tarvello::support
