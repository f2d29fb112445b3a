#pragma once
// The real window on the offscreen platform, driven by a clock the test sets.

#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "clock_window.h"
#include "fake_face.h"

namespace tarvello::support {

inline TimeFormat twentyFourHour() {
  TimeFormat f;
  f.twelveHour = false;
  f.leadingZero = true;
  return f;
}

// A real window on the offscreen platform, driven by a clock the test sets.
class WindowTest : public ::testing::Test {
 protected:
  void makeWindow(TimeFormat format = twentyFourHour()) {
    window = std::make_unique<ClockWindow>(clock, std::move(format));
  }
  void SetUp() override { makeWindow(); }

  // Shows the time at `t` and the dots lit or dark, as the handlers would.
  void showTime(LocalTime t, bool dotsLit) {
    clock.time = t;
    window->clockFace().refresh();
    if (dotsLit) {
      window->clockFace().lightDots();
    } else {
      window->clockFace().darkenDots();
    }
  }
  [[nodiscard]] QImage picture() const {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  FixedClock clock;
  std::unique_ptr<ClockWindow> window;
};

}  // namespace tarvello::support
