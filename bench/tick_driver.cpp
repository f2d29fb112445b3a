// Runs refresh ticks of one kind on the real window (offscreen), outside the event loop, for
// callgrind to count:  tick_driver unchanged|second|hour|system|refresh-second COUNT
// With "paints SECONDS" it runs the clock on real timers and counts what is repainted; with
// "latency SECONDS" it reports how long after each second began its square was painted.
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "clock_window.h"
#include "paint_recorder.h"
#include "platform_defaults.h"
#include "scripted_clock.h"

namespace {

std::unique_ptr<tarvello::TimeSource> clockFor(const char* mode) {
  using Kind = bench::ScriptedClock::Kind;
  if (std::strcmp(mode, "unchanged") == 0)
    return std::make_unique<bench::ScriptedClock>(Kind::Unchanged);
  if (std::strcmp(mode, "second") == 0)
    return std::make_unique<bench::ScriptedClock>(Kind::NewSecond);
  if (std::strcmp(mode, "hour") == 0) return std::make_unique<bench::ScriptedClock>(Kind::NewHour);
  if (std::strcmp(mode, "refresh-second") == 0)
    return std::make_unique<bench::ScriptedClock>(Kind::NewSecond);
  return std::make_unique<tarvello::SystemClock>();
}

// When a square is painted lit, how far into its wall-clock second that is.
class LatencyRecorder {
 public:
  explicit LatencyRecorder(ClockWindow& window) : paints_(window) {
    using tarvello::Group;
    for (int k = 1; k <= tarvello::groupInfo(Group::Seconds).count; ++k) {
      squares_ += window.widgets().placeOf(tarvello::element(Group::Seconds, k));
    }
    paints_.onPaint = [this](const QRegion& area) {
      if (area.intersects(squares_)) painted();
    };
  }
  std::vector<double> milliseconds;

 private:
  void painted() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // A new second lights one more square; the strip going dark at 0 paints none of them.
    // The first paint is the window's first; the rest follow new seconds.
    if (now.tv_sec != lastSecond_ && lastSecond_ != 0) {
      milliseconds.push_back(static_cast<double>(now.tv_nsec) / 1e6);
    }
    lastSecond_ = now.tv_sec;
  }

  PaintRecorder paints_;
  QRegion squares_;
  std::time_t lastSecond_ = 0;
};

// The application's own event loop for a while (QTest::qWait sleeps between its passes).
void runEventLoop(long seconds) {
  QTimer::singleShot(std::chrono::seconds(seconds), qApp, &QCoreApplication::quit);
  QApplication::exec();
}

tarvello::TimeFormat twentyFourHour() {
  tarvello::TimeFormat f;
  f.twelveHour = false;
  f.leadingZero = true;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s unchanged|second|hour|system COUNT | paints SECONDS\n",
                 argv[0]);
    return 2;
  }
  // Offscreen unless told otherwise: the latency is measured on the real platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // And as the program sets the platform up: on X11 its flushes go over the socket.
  applyPlatformDefaults();
  QApplication app(argc, argv);
  const char* mode = argv[1];
  const long count = std::atol(argv[2]);
  auto clock = clockFor(mode);
  ClockWindow window(*clock, twentyFourHour());

  const bool onScreen = std::strcmp(mode, "latency") == 0 || std::strcmp(mode, "paints") == 0;
  if (onScreen) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
      std::fprintf(stderr, "the window was never shown\n");
      return 1;
    }
  }
  if (std::strcmp(mode, "latency") == 0) {
    LatencyRecorder recorder(window);
    runEventLoop(count);
    // Every sample, one a line: the bench pools the rounds before it takes percentiles.
    if (recorder.milliseconds.empty()) return 1;
    for (const double ms : recorder.milliseconds) std::printf("%.3f\n", ms);
    return 0;
  }
  if (std::strcmp(mode, "paints") == 0) {
    QTest::qWait(1500);  // start-up painted, blink in its steady cycle
    PaintRecorder recorder(window);
    runEventLoop(count);
    std::printf("%.1f %.1f\n", static_cast<double>(recorder.paints) / count,
                static_cast<double>(recorder.area()) / count);
    return 0;
  }
  for (QTimer* t : window.findChildren<QTimer*>()) t->stop();
  window.widgets().wallSecondTimer(tarvello::TimerId::Refresh).stop();
  window.clockFace().refresh();  // the first tick lights the face
  if (std::strcmp(mode, "refresh-second") == 0) {
    for (long i = 0; i < count; ++i) window.refresh();
    return 0;
  }
  // As the program runs a tick: what it changes drawn together.
  for (long i = 0; i < count; ++i) {
    const WidgetFace::Batch batch = window.widgets().batch();
    window.clockFace().refresh();
  }
  return 0;
}
