#pragma once
// A backend that records every change, and a clock the test sets.

#include <string>
#include <vector>

#include "face.h"
#include "time_source.h"

namespace tarvello::support {

// Records every change that reaches the window.
class RecordingBackend : public FaceBackend {
 public:
  struct Change {
    enum Kind { Show, Text, Timer } kind;
    int index;
    bool on;
    std::string text;
  };

  void showElement(ElementId e, bool visible) override {
    changes.push_back({Change::Show, e.index, visible, {}});
  }
  void setLabelText(LabelId l, std::string_view text) override {
    changes.push_back({Change::Text, static_cast<int>(l), false, std::string(text)});
  }
  void enableTimer(TimerId t, bool enabled) override {
    changes.push_back({Change::Timer, static_cast<int>(t), enabled, {}});
  }

  std::vector<Change> changes;
};

// A clock that shows whatever the test sets.
class FixedClock : public TimeSource {
 public:
  LocalTime now() override { return time; }
  LocalTime time;
};

}  // namespace tarvello::support
