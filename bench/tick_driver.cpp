// Runs refresh ticks of one kind on the real window (offscreen), outside the event loop, for
// callgrind to count:  tick_driver unchanged|second|hour|system COUNT
// With "paints SECONDS" it runs the clock on real timers and counts what is repainted.
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "../tests/window/paint_recorder.h"
#include "form1_window.h"
#include "scripted_clock.h"

namespace {

std::unique_ptr<tarvello::TimeSource> clockFor(const char* mode) {
  using Kind = bench::ScriptedClock::Kind;
  if (std::strcmp(mode, "unchanged") == 0)
    return std::make_unique<bench::ScriptedClock>(Kind::Unchanged);
  if (std::strcmp(mode, "second") == 0)
    return std::make_unique<bench::ScriptedClock>(Kind::NewSecond);
  if (std::strcmp(mode, "hour") == 0) return std::make_unique<bench::ScriptedClock>(Kind::NewHour);
  return std::make_unique<tarvello::SystemClock>();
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
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const char* mode = argv[1];
  const long count = std::atol(argv[2]);
  auto clock = clockFor(mode);
  Form1Window window(*clock, twentyFourHour());

  if (std::strcmp(mode, "paints") == 0) {
    window.show();
    QTest::qWaitForWindowExposed(&window);
    QTest::qWait(1500);  // start-up painted, blink in its steady cycle
    PaintRecorder recorder(window);
    QTest::qWait(static_cast<int>(count * 1000));
    std::printf("%.1f %.1f\n", static_cast<double>(recorder.painted.size()) / count,
                static_cast<double>(recorder.area()) / count);
    return 0;
  }
  for (QTimer* t : window.findChildren<QTimer*>()) t->stop();
  window.form().Timer3Timer();  // the first tick lights the face
  for (long i = 0; i < count; ++i) window.form().Timer3Timer();
  return 0;
}
