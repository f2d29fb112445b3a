// What the face repaints while it runs on real timers.
#include <QTest>

#include "paint_recorder.h"
#include "window_fixture.h"

namespace tarvello::testing {
namespace {

class Paints : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    clock.time = {10, 47, 23, 0};
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The blink is driven by hand here, so each change stands alone.
    window->widgets().periodicTimer(TimerId::Timer1).stop();
    window->widgets().periodicTimer(TimerId::Timer2).stop();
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
  for (int i = 0; i < 300; ++i) window->form().Timer3Timer();  // the same time, over and over
  QTest::qWait(100);
  EXPECT_TRUE(recorder.painted.empty()) << recorder.painted.size() << " paints";
}

TEST_F(Paints, ANewSecondRepaintsOnlyItsSquare) {
  PaintRecorder recorder(*window);
  clock.time.second = 24;
  window->form().Timer3Timer();
  QTest::qWait(100);
  expectAllWithin(recorder, placeOf(element(Group::Sekunde, 24)));
}

TEST_F(Paints, ADotFlipRepaintsOnlyTheDots) {
  PaintRecorder recorder(*window);
  window->form().Timer1Timer();
  QTest::qWait(50);
  const QRect dots = placeOf(element(Group::Punkt, 1)) | placeOf(element(Group::Punkt, 2));
  for (const QRect& p : recorder.painted) {
    EXPECT_TRUE(placeOf(element(Group::Punkt, 1)).contains(p) ||
                placeOf(element(Group::Punkt, 2)).contains(p));
  }
  EXPECT_FALSE(recorder.painted.empty());
  EXPECT_LE(recorder.area(), 2LL * dots.width() * dots.height());
}

}  // namespace
}  // namespace tarvello::testing
