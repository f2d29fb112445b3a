// What the face repaints while it runs on real timers.
#include <QBackingStore>
#include <QSignalSpy>
#include <QTest>
#include <array>

#include "paint_recorder.h"
#include "window_fixture.h"

namespace tarvello::support {
namespace {

class Paints : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    clock.time = {10, 47, 23, 0};
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The blink is driven by hand here, so each change stands alone.
    window->widgets().periodicTimer(TimerId::LightDots).stop();
    window->widgets().periodicTimer(TimerId::DarkenDots).stop();
    QTest::qWait(50);  // the first ticks and paints
  }
  // Where an element lies in the window.
  QRect placeOf(ElementId e) { return window->widgets().placeOf(e); }
  static void expectAllWithin(const PaintRecorder& r, const QRect& area) {
    ASSERT_FALSE(r.painted.empty());
    for (const QRect& p : r.painted)
      EXPECT_TRUE(area.contains(p))
          << p.x() << "," << p.y() << " " << p.width() << "x" << p.height();
  }
};

TEST_F(Paints, ATickThatChangesNothingPaintsNothing) {
  PaintRecorder recorder(*window);
  for (int i = 0; i < 300; ++i) window->clockFace().refresh();  // the same time, over and over
  QTest::qWait(100);
  EXPECT_TRUE(recorder.painted.empty()) << recorder.painted.size() << " paints";
}

TEST_F(Paints, ANewSecondRepaintsOnlyItsSquare) {
  PaintRecorder recorder(*window);
  clock.time.second = 24;
  window->clockFace().refresh();
  QTest::qWait(100);
  expectAllWithin(recorder, placeOf(element(Group::Seconds, 24)));
}

TEST_F(Paints, ADotFlipRepaintsOnlyTheDots) {
  PaintRecorder recorder(*window);
  window->clockFace().lightDots();
  QTest::qWait(50);
  const QRect dots = placeOf(element(Group::Dots, 1)) | placeOf(element(Group::Dots, 2));
  for (const QRect& p : recorder.painted) {
    EXPECT_TRUE(placeOf(element(Group::Dots, 1)).contains(p) ||
                placeOf(element(Group::Dots, 2)).contains(p));
  }
  EXPECT_FALSE(recorder.painted.empty());
  EXPECT_LE(recorder.area(), 2LL * dots.width() * dots.height());
}

// A tick's changes go straight into the backing store; what is there must be what painting the
// whole window from scratch shows, through every kind of change.
TEST_F(Paints, WhatIsDrawnStraightToTheScreenIsWhatARepaintDraws) {
  struct Step {
    LocalTime time;
    bool dotsLit;
  };
  const std::array<Step, 11> steps{{
      {{10, 47, 24}, true},
      {{10, 47, 25}, false},
      {{10, 47, 59}, true},
      {{10, 48, 0}, false},
      {{10, 59, 59}, true},
      {{11, 0, 0}, true},
      {{12, 59, 59}, false},
      {{13, 0, 0}, false},
      {{0, 0, 0}, true},
      {{23, 59, 59}, true},
      {{0, 0, 1}, false},
  }};
  // With two device pixels to a pixel, the frames' one-pixel edges leave device pixels that
  // nothing paints, which a grab shows as whatever its memory held; the lamps' places are
  // painted whole at any density.
  const qreal ratio = window->devicePixelRatio();
  QRegion compared = window->rect();
  if (ratio != 1) {
    compared = QRegion();
    for (int i = 0; i < kElementCount; ++i) {
      const QRect place = window->widgets().placeOf({static_cast<std::uint8_t>(i)});
      compared += QRect(place.topLeft() * ratio, place.size() * ratio);
    }
  }
  QSignalSpy drawn(&window->widgets().redraw(), &LampRedraw::drawn);
  for (const Step& step : steps) {
    clock.time = step.time;
    window->refresh();
    window->clockFace().lightDots();
    if (!step.dotsLit) window->clockFace().darkenDots();
    QCoreApplication::processEvents();
    // What the backing store holds, device pixel for device pixel.
    QPaintDevice* store = window->backingStore()->paintDevice();
    ASSERT_EQ(store->devType(), QInternal::Image);
    const QImage onScreen = static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32);
    const QImage repainted = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), repainted.size());
    int differing = 0;
    for (const QRect& r : compared) {
      for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
          differing += onScreen.pixel(x, y) != repainted.pixel(x, y) ? 1 : 0;
        }
      }
    }
    EXPECT_EQ(differing, 0) << step.time.hour << ":" << step.time.minute << ":" << step.time.second
                            << (step.dotsLit ? " dots lit" : " dots dark");
  }
  // Drawn straight, not left to a repaint.
  EXPECT_GE(drawn.count(), static_cast<int>(steps.size()));
}

}  // namespace
}  // namespace tarvello::support
