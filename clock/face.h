#pragma once
// The state of every element, label and timer, and the three operations that reach the window.

#include <array>
#include <string>
#include <string_view>

#include "elements.h"

namespace tarvello {

// What shows the face: the three operations the logic needs from a window.
// Only real changes reach it; Face filters out settings of the value already held.
class FaceBackend {
 public:
  virtual ~FaceBackend() = default;
  virtual void showElement(ElementId element, bool visible) = 0;
  virtual void setLabelText(LabelId label, std::string_view text) = 0;
  virtual void enableTimer(TimerId timer, bool enabled) = 0;
};

// The whole state of the face. Setting the value already held does nothing at all, so a
// backend sees no call, the window repaints nothing and a running timer keeps its period.
class Face {
 public:
  // The backend starts in the initial state: every lit element dark, the readout labels
  // empty and every timer enabled.
  explicit Face(FaceBackend& backend) : backend_(backend) { enabled_.fill(true); }

  void setVisible(ElementId e, bool visible) {
    bool& held = visible_[e.index];
    if (held == visible) return;
    held = visible;
    backend_.showElement(e, visible);
  }
  [[nodiscard]] bool isVisible(ElementId e) const { return visible_[e.index]; }

  void setCaption(LabelId label, std::string_view text) {
    std::string& held = captions_[static_cast<std::size_t>(label)];
    if (held == text) return;
    held.assign(text);
    backend_.setLabelText(label, text);
  }
  [[nodiscard]] const std::string& caption(LabelId label) const {
    return captions_[static_cast<std::size_t>(label)];
  }

  void setEnabled(TimerId timer, bool enabled) {
    bool& held = enabled_[static_cast<std::size_t>(timer)];
    if (held == enabled) return;
    held = enabled;
    backend_.enableTimer(timer, enabled);
  }
  [[nodiscard]] bool isEnabled(TimerId timer) const {
    return enabled_[static_cast<std::size_t>(timer)];
  }

  // Elements 1 to n of the group visible, the rest hidden.
  void lightFirst(Group g, int n) {
    const GroupInfo& info = groupInfo(g);
    for (int k = 1; k <= info.count; ++k) setVisible(element(g, k), k <= n);
  }
  // How many elements of the group are lit, counted as a run from the first.
  [[nodiscard]] int litCount(Group g) const;

 private:
  FaceBackend& backend_;
  std::array<bool, kElementCount> visible_{};
  std::array<std::string, kLabelNames.size()> captions_;
  std::array<bool, kTimers.size()> enabled_{};
};

}  // namespace tarvello
