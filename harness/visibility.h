#pragma once
// A window taken out of sight the ways a desktop does, and what it draws as it comes back.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace harness {

// Where a window is while nobody can see it.
enum class OutOfSight {
  Minimised,         // iconified by the window manager
  OnAnotherDesktop,  // the desktop switched away from the window's
  StartedMinimised,  // the program's own -iconic
};
std::string name(OutOfSight where);
// How a test names it.
inline void PrintTo(OutOfSight where, std::ostream* os) { *os << name(where); }

// Takes a window out of sight (StartedMinimised: the program did), with openbox managing it;
// true once the window manager says it is so.
bool putOutOfSight(Display* dpy, Window w, OutOfSight where);
// Shows it again, as the taskbar or the desktop pager would.
void bringBack(Display* dpy, Window w, OutOfSight where);

// What a window drew once it could be seen again: each drawing the server reported, when it was
// reported (ms after the server first exposed the window) and where (window coordinates). A
// window manager may map a window and show it only after an animation: the exposure is when
// the user can see it.
struct Drawing {
  double msAfterExposed = 0;
  int x = 0, y = 0, width = 0, height = 0;
};
struct Reappearance {
  bool exposed = false;
  std::chrono::steady_clock::time_point exposedAt{};
  std::vector<Drawing> drawings;
};
// Calls `show`, then watches the window for `span` from its exposure on.
Reappearance watchReappearance(Display* dpy, Window w, const std::function<void()>& show,
                               std::chrono::milliseconds span);

}  // namespace harness
