// What the face repaints while it runs on real timers.
#include <QBackingStore>
#include <QSignalSpy>
#include <QTest>
#include <array>

#include "paint_recorder.h"
#include "window_fixture.h"

namespace tarvello::support {
namespace {

// Every kind of change, each from the one before: a new second, minute, hour, 12 to 1, midnight,
// the dots lit and dark.
struct Step {
  LocalTime time;
  bool dotsLit;
};
constexpr std::array<Step, 11> kSteps{{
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
  void show(const Step& step) {
    clock.time = step.time;
    window->refresh();
    window->clockFace().lightDots();
    if (!step.dotsLit) window->clockFace().darkenDots();
    QCoreApplication::processEvents();
  }
  // Device pixels of `area` (window coordinates) where the backing store differs from a grab of
  // the whole window painted from scratch.
  [[nodiscard]] int differingFromARepaint(const QRegion& area) const {
    QPaintDevice* store = window->backingStore()->paintDevice();
    if (store->devType() != QInternal::Image) {
      ADD_FAILURE() << "the backing store is no image";
      return -1;
    }
    const QImage onScreen = static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32);
    const QImage repainted = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (onScreen.size() != repainted.size()) {
      ADD_FAILURE() << "the backing store and the grab differ in size";
      return -1;
    }
    int differing = 0;
    for (const QRect& r : area) {
      for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
          differing += onScreen.pixel(x, y) != repainted.pixel(x, y) ? 1 : 0;
        }
      }
    }
    return differing;
  }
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
  const auto& steps = kSteps;
  // Every device pixel of the window, at whatever density the test runs.
  const QRegion compared(QRect(QPoint(), window->size() * window->devicePixelRatio()));
  QSignalSpy drawn(&window->widgets().redraw(), &LampRedraw::drawn);
  for (const Step& step : steps) {
    show(step);
    // What the backing store holds, device pixel for device pixel.
    EXPECT_EQ(differingFromARepaint(compared), 0)
        << step.time.hour << ":" << step.time.minute << ":" << step.time.second
        << (step.dotsLit ? " dots lit" : " dots dark");
  }
  // Drawn straight, not left to a repaint.
  EXPECT_GE(drawn.count(), static_cast<int>(steps.size()));
}

// What is put on the screen is the flushed area alone: it must hold every lamp that changed.
TEST_F(Paints, TheFlushedAreaHoldsEveryLampThatChanged) {
  QRegion flushed;
  QObject::connect(&window->widgets().redraw(), &LampRedraw::drawn,
                   [&flushed](const QRegion& area) { flushed += area; });
  for (const Step& step : kSteps) {
    std::array<bool, kElementCount> before{};
    for (int i = 0; i < kElementCount; ++i) {
      before[i] = window->widgets().isLit({static_cast<std::uint8_t>(i)});
    }
    flushed = QRegion();
    show(step);
    int changed = 0;
    for (int i = 0; i < kElementCount; ++i) {
      const ElementId id{static_cast<std::uint8_t>(i)};
      if (window->widgets().isLit(id) == before[i]) continue;
      ++changed;
      EXPECT_TRUE((QRegion(placeOf(id)) - flushed).isEmpty())
          << elementName(id) << " changed but was not flushed, at " << step.time.hour << ":"
          << step.time.minute << ":" << step.time.second;
    }
    EXPECT_GT(changed, 0);
  }
}

// A new theme's colours reach the dark lamps drawn straight to the screen too, not only what a
// repaint draws.
TEST_F(Paints, APaletteChangeReachesTheDarkLampsDrawnStraight) {
  show({{10, 47, 59}, true});
  show({{10, 48, 0}, false});  // the squares go dark: each frame's interior is in use
  QPalette palette = window->palette();
  palette.setColor(QPalette::Light, QColor(0x30, 0x90, 0x30));
  palette.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x90));
  palette.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
  window->setPalette(palette);
  QTest::qWait(50);  // the repaint the change asks for
  show({{10, 48, 59}, true});
  show({{10, 49, 0}, false});
  EXPECT_EQ(differingFromARepaint(QRegion(window->rect())), 0);
}

}  // namespace
}  // namespace tarvello::support
