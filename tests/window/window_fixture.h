#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "fake_face.h"
#include "form1_window.h"

namespace tarvello::testing {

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
    window = std::make_unique<Form1Window>(clock, std::move(format));
  }
  void SetUp() override { makeWindow(); }

  // Shows the time at `t` and the dots lit or dark, as the handlers would.
  void showTime(LocalTime t, bool dotsLit) {
    clock.time = t;
    window->form().Timer3Timer();
    if (dotsLit) {
      window->form().Timer1Timer();
    } else {
      window->form().Timer2Timer();
    }
  }
  [[nodiscard]] QImage picture() const {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  FixedClock clock;
  std::unique_ptr<Form1Window> window;
};

}  // namespace tarvello::testing
