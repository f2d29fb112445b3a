// What a screen reader meets in the window, read through Qt's accessibility interfaces.
#include <QAccessible>
#include <QTest>
#include <chrono>
#include <vector>

#include "window_fixture.h"

namespace tarvello::support {
namespace {

class Accessibility : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window->widgets().wallSecondTimer(TimerId::Refresh).stop();
    listening() = false;
    events().clear();
    window->accessibleClock().setAccessibility([] { return listening(); }, &Accessibility::record);
  }

  [[nodiscard]] QAccessibleInterface* windowInterface() const {
    return QAccessible::queryAccessibleInterface(window.get());
  }
  // The window's one element of role Clock, or nullptr (and a failure) when there is none.
  [[nodiscard]] QAccessibleInterface* clockElement() const {
    QAccessibleInterface* w = windowInterface();
    if (w == nullptr) {
      ADD_FAILURE() << "the window offers no accessible interface";
      return nullptr;
    }
    for (int i = 0; i < w->childCount(); ++i) {
      QAccessibleInterface* c = w->child(i);
      if (c != nullptr && c->role() == QAccessible::Clock) return c;
    }
    ADD_FAILURE() << "no element of role Clock among the window's " << w->childCount()
                  << " children";
    return nullptr;
  }
  [[nodiscard]] std::string clockName() const {
    QAccessibleInterface* c = clockElement();
    return c != nullptr ? c->text(QAccessible::Name).toStdString() : "(no clock element)";
  }
  void refreshAt(LocalTime t) {
    clock.time = t;
    window->refresh();
  }
  // Name changes of the clock element that reached the platform.
  [[nodiscard]] static int nameChanges() {
    int n = 0;
    for (const auto& [type, object] : events()) {
      if (type == QAccessible::NameChanged && object == QStringLiteral("clockTime")) ++n;
    }
    return n;
  }

  static bool& listening() {
    static bool on = false;
    return on;
  }
  static std::vector<std::pair<QAccessible::Event, QString>>& events() {
    static std::vector<std::pair<QAccessible::Event, QString>> recorded;
    return recorded;
  }
  static void record(QAccessibleEvent* event) {
    events().emplace_back(event->type(),
                          event->object() != nullptr ? event->object()->objectName() : QString());
  }
};

TEST_F(Accessibility, TheWindowIsItsCaptionAndTheTimeAlone) {
  QAccessibleInterface* w = windowInterface();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->role(), QAccessible::Window);
  EXPECT_EQ(w->text(QAccessible::Name), "Tarvello - created by Kestrun - v1.1");
  ASSERT_EQ(w->childCount(), 1) << "the bars, frames, picture and readouts are not offered";
  QAccessibleInterface* time = w->child(0);
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->role(), QAccessible::Clock);
  EXPECT_EQ(w->indexOfChild(time), 0);
  EXPECT_EQ(time->parent(), w);
  EXPECT_EQ(time->childCount(), 0);
  EXPECT_TRUE(time->state().readOnly);
}

TEST_F(Accessibility, TheClockIsWhereTheFaceIs) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const QRect face(window->mapToGlobal(QPoint(0, 0)), window->size());
  QAccessibleInterface* time = clockElement();
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->rect(), face);
  EXPECT_EQ(windowInterface()->childAt(face.center().x(), face.center().y()), time);
  EXPECT_FALSE(time->state().invisible);
}

// Newer Qt asks for a window's interface as soon as its title is set, whether or not anything
// listens, and keeps the first answer: the clock must take over from it, and stay whatever is
// asked again later.
TEST(AccessibleClockWindow, TakesOverFromAnInterfaceQtMadeBefore) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("early"));
  QAccessibleInterface* early = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(early, nullptr);
  new QWidget(&window);  // a child Qt's own interface would offer
  AccessibleClock time([] { return std::string_view("10:47:24"); }, window);

  for (int ask = 0; ask < 3; ++ask) {
    QAccessibleInterface* w = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->role(), QAccessible::Window) << "ask " << ask;
    ASSERT_EQ(w->childCount(), 1) << "ask " << ask;
    ASSERT_NE(w->child(0), nullptr);
    EXPECT_EQ(w->child(0)->role(), QAccessible::Clock);
    EXPECT_EQ(w->child(0)->text(QAccessible::Name), "10:47:24");
    EXPECT_EQ(w->child(0)->parent(), w);
  }
}

// Out of sight the face is not kept up to date; what a screen reader asks is still the time.
TEST_F(Accessibility, AsleepTheNameIsTheTimeWhenAskedAndAnnouncementsWait) {
  listening() = true;
  window->widgets().wallSecondTimer(TimerId::Refresh).start();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  refreshAt({10, 0, 0});
  const int announced = nameChanges();
  window->hide();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->widgets().isAsleep(); }, 2000));

  clock.time = {10, 4, 30};
  EXPECT_EQ(clockName(), "10:04:30");
  EXPECT_EQ(window->clockFace().face().litCount(Group::MinuteOnes), 0) << "the face was refreshed";
  QTest::qWait(1100);
  EXPECT_EQ(nameChanges(), announced) << "announced while asleep";

  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(nameChanges(), announced + 1) << "not announced on waking";
  EXPECT_EQ(clockName(), "10:04:30");
}

struct NameCase {
  const char* name;
  bool twelveHour, leadingZero, designatorFirst;
  LocalTime first;
  const char* firstName;
  LocalTime second;
  const char* secondName;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ClockName : public Accessibility, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ClockName, FollowsTheFacesTimeText) {
  const NameCase& c = GetParam();
  TimeFormat format;
  format.twelveHour = c.twelveHour;
  format.leadingZero = c.leadingZero;
  format.designatorFirst = c.designatorFirst;
  format.am = "AM";
  format.pm = "PM";
  makeWindow(format);
  window->widgets().wallSecondTimer(TimerId::Refresh).stop();
  refreshAt(c.first);
  EXPECT_EQ(clockName(), c.firstName);
  refreshAt(c.second);
  EXPECT_EQ(clockName(), c.secondName);
}

INSTANTIATE_TEST_SUITE_P(
    Times, ClockName,
    ::testing::Values(
        NameCase{
            "NewSecond24h", false, true, false, {15, 28, 49}, "15:28:49", {15, 28, 50}, "15:28:50"},
        NameCase{"NewHour24h", false, true, false, {9, 59, 59}, "09:59:59", {10, 0, 0}, "10:00:00"},
        NameCase{"NewHour12hDesignatorAfter",
                 true,
                 false,
                 false,
                 {11, 59, 59},
                 "11:59:59 AM",
                 {12, 0, 0},
                 "12:00:00 PM"},
        NameCase{"NewSecond12hDesignatorFirst",
                 true,
                 false,
                 true,
                 {15, 28, 49},
                 "PM 3:28:49",
                 {15, 28, 50},
                 "PM 3:28:50"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Accessibility, WithoutAnAssistiveTechnologyATickAnnouncesNothing) {
  ASSERT_FALSE(QAccessible::isActive()) << "no assistive technology on the offscreen platform";
  refreshAt({10, 47, 23});
  refreshAt({10, 47, 24});
  refreshAt({11, 0, 0});
  EXPECT_EQ(nameChanges(), 0);
  EXPECT_EQ(clockName(), "11:00:00") << "the name is there when asked";
}

TEST_F(Accessibility, WhileOneListensANewTimeIsAnnouncedAtMostOnceASecond) {
  listening() = true;
  refreshAt({10, 47, 23});
  EXPECT_EQ(nameChanges(), 1);
  refreshAt({10, 47, 23});  // the same second again
  EXPECT_EQ(nameChanges(), 1);
  refreshAt({10, 47, 24});  // a new second within the same real second (a step of the clock)
  EXPECT_EQ(nameChanges(), 1);
  QTest::qWait(1000);
  refreshAt({10, 47, 25});
  EXPECT_EQ(nameChanges(), 2);
}

struct GapCase {
  const char* name;
  std::chrono::milliseconds gap;  // between the ticks that bring two new seconds
  bool announced;
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

class AnnouncementGap : public Accessibility, public ::testing::WithParamInterface<GapCase> {
 protected:
  static std::chrono::steady_clock::time_point& steadyNow() {
    static std::chrono::steady_clock::time_point now;
    return now;
  }
};

// The ticks that bring new seconds come a second apart give or take their delivery: one a hair
// early still announces its second; two within a second (a step of the clock) do not.
TEST_P(AnnouncementGap, ANewSecondIsAnnouncedWhenItComesAboutASecondAfterTheLast) {
  using namespace std::chrono_literals;
  listening() = true;
  steadyNow() = std::chrono::steady_clock::time_point{} + 1h;
  window->accessibleClock().setSteadyClock([] { return steadyNow(); });
  refreshAt({10, 47, 23});
  ASSERT_EQ(nameChanges(), 1);
  steadyNow() += GetParam().gap;
  refreshAt({10, 47, 24});
  EXPECT_EQ(nameChanges(), GetParam().announced ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, AnnouncementGap,
    ::testing::Values(GapCase{"AHairUnderASecond", std::chrono::milliseconds(999), true},
                      GapCase{"AHairOverASecond", std::chrono::milliseconds(1001), true},
                      GapCase{"HalfASecond", std::chrono::milliseconds(500), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvello::support
