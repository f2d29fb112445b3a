// The three kinds of refresh tick in nanoseconds, on the real window (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "clock_window.h"
#include "scripted_clock.h"

namespace {

void tick(benchmark::State& state, bench::ScriptedClock::Kind kind) {
  bench::ScriptedClock clock(kind);
  tarvello::TimeFormat format;
  format.twelveHour = false;
  format.leadingZero = true;
  ClockWindow window(clock, format);
  // The loops below call refresh() directly, so the window's own timers are stopped first.
  for (QTimer* t : window.findChildren<QTimer*>()) t->stop();
  // The first refresh has no earlier reading to compare with and does the full work; done here, it
  // stays out of the timed loop.
  window.clockFace().refresh();
  for (auto _ : state) window.clockFace().refresh();
}

void systemClockTick(benchmark::State& state) {
  tarvello::SystemClock clock;
  ClockWindow window(clock, tarvello::TimeFormat{});
  for (QTimer* t : window.findChildren<QTimer*>()) t->stop();
  // Iterations within the second last read return straight after the clock read, so formatting and
  // lighting run only when a second turns.
  for (auto _ : state) window.clockFace().refresh();
}

BENCHMARK_CAPTURE(tick, unchanged, bench::ScriptedClock::Kind::Unchanged);
BENCHMARK_CAPTURE(tick, new_second, bench::ScriptedClock::Kind::NewSecond);
BENCHMARK_CAPTURE(tick, new_hour, bench::ScriptedClock::Kind::NewHour);
BENCHMARK(systemClockTick);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this must come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
