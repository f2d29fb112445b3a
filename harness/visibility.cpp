// Minimising, switching desktops, and the drawings a window makes as it comes back.
#include "visibility.h"

// clang-format off
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
// clang-format on
#include <poll.h>

#include <algorithm>
#include <optional>

#include "x_session.h"

namespace harness {
namespace {

using Steady = std::chrono::steady_clock;

// A property that is absent, empty or not made of 32-bit items gives -1, which equals none of the
// states and desktop numbers it is compared with here.
long firstCardinal(Display* dpy, Window w, const char* property) {
  const auto values = cardinals(dpy, w, property);
  return values.empty() ? -1 : values[0];
}

// This is a request to the window manager, which listens on the root window. It returns before the
// switch has happened, so whoever needs the result must wait for it.
void switchDesktop(Display* dpy, long desktop) {
  sendClientMessage(dpy, DefaultRootWindow(dpy), DefaultRootWindow(dpy), "_NET_CURRENT_DESKTOP",
                    {desktop, CurrentTime}, true);
}

}  // namespace

std::string name(OutOfSight where) {
  switch (where) {
    case OutOfSight::Minimised:
      return "Minimised";
    case OutOfSight::OnAnotherDesktop:
      return "OnAnotherDesktop";
    case OutOfSight::StartedMinimised:
      return "StartedMinimised";
  }
  return "?";
}

bool putOutOfSight(Display* dpy, Window w, OutOfSight where) {
  const Window root = DefaultRootWindow(dpy);
  switch (where) {
    case OutOfSight::Minimised:
      // Only asks the window manager to iconify; the shared wait below sees when it has done so.
      XIconifyWindow(dpy, w, DefaultScreen(dpy));
      XFlush(dpy);
      [[fallthrough]];
    case OutOfSight::StartedMinimised:
      return eventually([&] { return firstCardinal(dpy, w, "WM_STATE") == IconicState; }, 10s);
    case OutOfSight::OnAnotherDesktop:
      switchDesktop(dpy, 1);
      // The desktop number alone is not enough: the manager may announce the switch before it has
      // unmapped the window, so both must hold.
      return eventually([&] {
        XWindowAttributes a{};
        return firstCardinal(dpy, root, "_NET_CURRENT_DESKTOP") == 1 &&
               XGetWindowAttributes(dpy, w, &a) != 0 && a.map_state != IsViewable;
      });
  }
  return false;
}

void bringBack(Display* dpy, Window w, OutOfSight where) {
  if (where == OutOfSight::OnAnotherDesktop) {
    switchDesktop(dpy, 0);
  } else {
    // The 2 marks the request as coming from a pager, that is, from the user directly. Window
    // managers may refuse to raise a window when an ordinary application asks.
    sendClientMessage(dpy, DefaultRootWindow(dpy), w, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0},
                      true);
  }
}

// Sets up its event selections and a damage report first, throws away what is already queued, then
// calls `show` and collects drawings until `span` after the first exposure. Without an exposure it
// gives up after `span` plus 10 s and returns `exposed` false.
Reappearance watchReappearance(Display* dpy, Window w, const std::function<void()>& show,
                               std::chrono::milliseconds span) {
  Reappearance seen;
  int eventBase = 0;
  int errorBase = 0;
  if (XDamageQueryExtension(dpy, &eventBase, &errorBase) == 0) return seen;
  // A window its child covers (xclock's shell) gets no exposure of its own: the child's counts.
  std::vector<Window> watched{w};
  Window rootReturn = 0;
  Window parentReturn = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(dpy, w, &rootReturn, &parentReturn, &children, &count) != 0 &&
      children != nullptr) {
    watched.insert(watched.end(), children, children + count);
    XFree(children);
  }
  for (Window each : watched) XSelectInput(dpy, each, ExposureMask);
  // Raw rectangles report each drawing as it comes; the other levels would merge areas until the
  // damage is subtracted.
  const Damage damage = XDamageCreate(dpy, w, XDamageReportRawRectangles);
  // Waits until the server has taken the selections and sent what it already had, so that the loop
  // below can drain it.
  XSync(dpy, False);
  // What the window drew out of sight, or before this watch, is not its reappearance.
  while (XPending(dpy) > 0) {
    XEvent e;
    XNextEvent(dpy, &e);
  }
  show();
  std::optional<Steady::time_point> exposed;
  const auto giveUp = Steady::now() + span + 10s;
  for (;;) {
    const auto now = Steady::now();
    // The deadline moves once the window is exposed: from then on only the span after the exposure
    // counts.
    if (exposed ? now >= *exposed + span : now >= giveUp) break;
    if (XPending(dpy) == 0) {
      pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
      // Sleeps at most 5 ms at a time, so the deadline is looked at even when no event comes.
      poll(&fd, 1, 5);
      continue;
    }
    XEvent e;
    XNextEvent(dpy, &e);
    const auto at = Steady::now();
    if (e.type == Expose &&
        std::find(watched.begin(), watched.end(), e.xexpose.window) != watched.end()) {
      // Later exposures do not move the zero point of the times.
      if (!exposed) exposed = at;
    } else if (e.type == eventBase + XDamageNotify && exposed) {
      const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
      // Times are taken as this client reads the event, not from the server's clock.
      seen.drawings.push_back({std::chrono::duration<double, std::milli>(at - *exposed).count(),
                               d.area.x, d.area.y, d.area.width, d.area.height});
    }
  }
  seen.exposed = exposed.has_value();
  if (exposed) seen.exposedAt = *exposed;
  XDamageDestroy(dpy, damage);
  for (Window each : watched) XSelectInput(dpy, each, NoEventMask);
  XSync(dpy, False);
  return seen;
}

}  // namespace harness
