// The window built from the layout: elements bound, size, place, font, timers.
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <QFontInfo>

#include "fake_timer_fd.h"
#include "layout_scaling.h"
#include "ui_form1.h"
#include "window_fixture.h"

namespace tarvello::support {
namespace {

// Checks the built window by its properties, not its pixels. Tests on the whole window go through
// `widgets()` for lamps and timers and `clockFace()` for ticks, with the time taken from the
// fixture's clock. The density and scaling suites put the form on a bare widget, scale it and read
// its automatic size; the density suite fits the font first, because the font's text height drives
// the scale. The last suite swaps in a window whose timer descriptor is a fake, so the fallback
// period has to drive the clock.
TEST_F(WindowTest, EveryElementIsBoundAndStartsInItsInitialState) {
  for (int i = 0; i < kElementCount; ++i) {
    const ElementId id{static_cast<std::uint8_t>(i)};
    // Its frame draws it: no widget of its own is left.
    EXPECT_EQ(window->findChild<QWidget*>(QString::fromStdString(elementName(id))), nullptr)
        << elementName(id);
    EXPECT_TRUE(window->rect().contains(window->widgets().placeOf(id))) << elementName(id);
    EXPECT_FALSE(window->widgets().placeOf(id).isEmpty()) << elementName(id);
    EXPECT_FALSE(window->widgets().isLit(id)) << elementName(id);
  }
  for (std::string_view name : kLabelNames) {
    // A string_view need not end in a null, so the length is passed along.
    const auto* label = window->findChild<QLabel*>(QString::fromUtf8(name.data(), name.size()));
    ASSERT_NE(label, nullptr);
    // The window has not been shown, so `isVisible()` would be false for every child; `isHidden()`
    // is true for a child that was hidden explicitly.
    EXPECT_TRUE(label->isHidden());
    EXPECT_TRUE(label->text().isEmpty());
  }
  for (const TimerInfo& t : kTimers) {
    // The id is the entry's index, taken from its address. The loop variable must stay a
    // reference, since a copy would lie outside the array, and the table must keep the order of
    // TimerId.
    const auto id = TimerId(&t - kTimers.data());
    EXPECT_TRUE(window->widgets().isTimerActive(id)) << t.name;
    if (t.ticks == TimerTicks::EachPeriod) {
      const QTimer& timer = window->widgets().periodicTimer(id);
      EXPECT_EQ(timer.intervalAsDuration(), t.period) << t.name;
      EXPECT_EQ(timer.timerType(), Qt::PreciseTimer) << t.name;
    } else {
      const WallSecondTimer& timer = window->widgets().wallSecondTimer(id);
      // Here the period belongs to the fallback timer; the timer itself is expected to follow the
      // wall clock.
      EXPECT_TRUE(timer.followsWallClock()) << t.name;
      EXPECT_EQ(timer.fallbackTimer().intervalAsDuration(), t.period) << t.name;
    }
  }
}

TEST_F(WindowTest, TheWindowIsItsCaptionSizeAndPlace) {
  EXPECT_EQ(window->windowTitle(), "Tarvello - created by Kestrun - v1.1");
  EXPECT_EQ(window->size(), QSize(489, 377));
  // Equal limits are what keep the user from resizing the window.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(window->pos(), QPoint(381, 208));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(WindowTest, AResizeIsReplacedByTheContentSize) {
  window->show();
  // With the limits still in place Qt would clamp the resize itself and the test would pass
  // without the window doing anything.
  window->setMinimumSize(0, 0);
  window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  window->resize(700, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->size(), QSize(489, 377));
}

TEST_F(WindowTest, AskedToMaximiseItStaysAsItIs) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->setWindowState(Qt::WindowMaximized);
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(window->size(), QSize(489, 377));
}

TEST_F(WindowTest, TicksReachTheWidgetsAndReadoutsStayHidden) {
  // 21 % 12 = 9, so nine hour bars are lit and the tenth is dark, although the format is the
  // 24-hour one.
  clock.time = {21, 47, 5};
  window->clockFace().refresh();
  EXPECT_TRUE(window->widgets().isLit(element(Group::Hours, 9)));
  EXPECT_FALSE(window->widgets().isLit(element(Group::Hours, 10)));
  const auto* label5 = window->findChild<QLabel*>("Label5");
  EXPECT_EQ(label5->text(), "05");
  EXPECT_TRUE(label5->isHidden());
}

// QTimer::start restarts a running timer; the face's timers must keep their period. A restart
// would put the next tick a whole period away again.
TEST_F(WindowTest, EnablingARunningTimerKeepsItsPeriod) {
  QTimer& timer2 = window->widgets().periodicTimer(TimerId::DarkenDots);
  timer2.start();
  QTest::qWait(50);
  // Some of the 500 ms must be gone before the call, or a restart could not be told from a timer
  // left alone. After about 50 ms roughly 450 remain; a restart would put that back to 500.
  const int remaining = timer2.remainingTime();
  ASSERT_LT(remaining, timer2.interval());
  window->widgets().enableTimer(TimerId::DarkenDots, true);
  EXPECT_TRUE(timer2.isActive());
  EXPECT_LE(timer2.remainingTime(), remaining) << "the running timer was started again";
  EXPECT_EQ(timer2.interval(), 500);
}

TEST_F(WindowTest, TheSubstituteFontHasTheLayoutsTextHeight) {
  EXPECT_EQ(window->font().pixelSize(), 11);
  // The stored layout belongs to a text height of 13, so at this height it needs no scaling.
  EXPECT_EQ(window->fontMetrics().height(), 13) << QFontInfo(window->font()).family().toStdString();
}

TEST_F(WindowTest, DoubleDensityDoublesTheFont) {
  // 192 is twice 96 dots per inch, so 11 pixels become 22.
  fitFontToDensity(*window, 192.0);
  EXPECT_EQ(window->font().pixelSize(), 22);
}

// The window grows with the text height, not with the density. At 120 dpi the font is 11 × 1.25 =
// 13.75, rounded to 14, but the 377 rows become 464, a ratio of 16/13, where 1.25 would give 471.
struct DensityCase {
  double dotsPerInch;
  int fontPixels;
  QSize window;
};

void PrintTo(const DensityCase& c, std::ostream* os) { *os << c.dotsPerInch << " dpi"; }

// The stored layout at a screen's density, as the window fits it: the font's pixel size the
// layout's scaled and rounded, every edge after the font's text height.
class Density : public ::testing::TestWithParam<DensityCase> {
 protected:
  // Fonts are substituted before the form is set up because this suite measures the text;
  // LayoutScaling is handed its text height and leaves this out.
  void SetUp() override {
    substituteMissingFonts();
    ui.setupUi(&layout);
  }
  // `layout` owns the child widgets, and `ui` merely points at them once `setupUi` has run.
  QWidget layout;
  Ui::Form1 ui{};
};

TEST_P(Density, TheFontIsRoundedAndTheWindowFollowsItsTextHeight) {
  // The font has to be fitted before the scaling, which reads the text height from it, and the
  // size is asked for last, when the edges have moved.
  fitFontToDensity(layout, GetParam().dotsPerInch);
  EXPECT_EQ(layout.font().pixelSize(), GetParam().fontPixels);
  scaleLayout(layout, layout.fontMetrics().height(), storedTextHeight(layout));
  EXPECT_EQ(autoSize(layout), GetParam().window);
}

INSTANTIATE_TEST_SUITE_P(Dpi, Density,
                         ::testing::Values(DensityCase{96, 11, {489, 377}},
                                           DensityCase{120, 14, {602, 464}},
                                           DensityCase{144, 17, {752, 580}},
                                           DensityCase{192, 22, {940, 725}}));

struct ScaleCase {
  int textHeight;
  QRect panel29;
  QSize window;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << "text height " << c.textHeight; }

// The stored layout as it is before the face takes over its lamps.
class LayoutScaling : public ::testing::TestWithParam<ScaleCase> {
 protected:
  void SetUp() override { ui.setupUi(&layout); }
  QWidget layout;
  Ui::Form1 ui{};
};

// Every edge scales by the text height's ratio, each rounded; the window follows by auto-size.
TEST_P(LayoutScaling, ScalesEveryEdgeAndTheWindowFollows) {
  // 13 is the divisor. At a text height of 15 Panel29's top goes from 360 to 415.4, so 415, and
  // its lower edge from 369 to 425.8, so 426. That makes it 11 high, where scaling the height of 9
  // alone would round to 10.
  scaleLayout(layout, GetParam().textHeight, 13);
  EXPECT_EQ(layout.findChild<QWidget*>("Panel29")->geometry(), GetParam().panel29);
  EXPECT_EQ(autoSize(layout), GetParam().window);
  // A square's size is predictable just for whole multiples, as 8 × 26 / 13 = 16. At 15 it is 9.2,
  // and the rounding of each edge decides which whole number comes out.
  if (GetParam().textHeight % 13 == 0) {
    const QRect sec59 = layout.findChild<QWidget*>("Sec59")->geometry();
    EXPECT_EQ(sec59.size(), QSize(8, 8) * GetParam().textHeight / 13);
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, LayoutScaling,
                         ::testing::Values(ScaleCase{13, {7, 360, 475, 9}, {489, 377}},
                                           ScaleCase{26, {14, 720, 950, 18}, {978, 754}},
                                           ScaleCase{15, {8, 415, 548, 11}, {564, 435}}));

// The two flags are copied into the fake kernel: one case has no timer at all, the other has one
// that refuses to be armed.
struct NoTimerCase {
  const char* name;
  bool hasTimer;
  bool armSucceeds;
};

void PrintTo(const NoTimerCase& c, std::ostream* os) { *os << c.name; }

class WithoutAWallClockTimer : public WindowTest,
                               public ::testing::WithParamInterface<NoTimerCase> {};

// The whole window on the fallback: the clock still runs, on the period of the timer table.
TEST_P(WithoutAWallClockTimer, TheClockRunsOnThePeriod) {
  // A local, while the window is a member of the fixture and would outlive it. Keep to EXPECT in
  // this body: a failed ASSERT would return before the window is reset at the end.
  FakeKernel kernel;
  kernel.hasTimer = GetParam().hasTimer;
  kernel.armSucceeds = GetParam().armSucceeds;
  // Replaces the ordinary window that the inherited SetUp has already made.
  window = std::make_unique<ClockWindow>(clock, twentyFourHour(),
                                         [&] { return std::make_unique<FakeTimerFd>(kernel); });
  const WallSecondTimer& refresh = window->widgets().wallSecondTimer(TimerId::Refresh);
  EXPECT_FALSE(refresh.followsWallClock());
  EXPECT_TRUE(refresh.fallbackTimer().isActive());
  EXPECT_EQ(refresh.fallbackTimer().intervalAsDuration(), kRefreshPeriod);
  for (const LocalTime t : {LocalTime{10, 47, 23}, LocalTime{10, 47, 24}, LocalTime{11, 0, 0}}) {
    clock.time = t;
    // No handler is called by hand, so the count can change only when the fallback timer ticks.
    // Going from 24 to 0 at 11:00:00 shows that squares are cleared as well as lit.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->clockFace().face().litCount(Group::Seconds) == t.second; }, 1000))
        << t.second;
    // Read without another wait, so the tick that set the seconds must have set the hours too. 10
    // and 11 stand for themselves; an hour of 0 or 12 would ask for twelve.
    EXPECT_EQ(window->clockFace().face().litCount(Group::Hours),
              t.hour % 12 == 0 ? 12 : t.hour % 12);
  }
  window.reset();  // before the kernel it reads goes
}

INSTANTIATE_TEST_SUITE_P(Ways, WithoutAWallClockTimer,
                         ::testing::Values(NoTimerCase{"NoTimerFd", false, true},
                                           NoTimerCase{"ArmingRefused", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvello::support
