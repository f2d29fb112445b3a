#pragma once
// When the refresh tick can change the face: the wall clock's whole seconds.

#include <ctime>

namespace tarvello {

// The face shows nothing finer than the second, so on a steady wall clock the refresh tick can
// change it only when a whole second begins. (A step of the clock, a resume and a new time zone
// are the other instants; the window's timer hears of the first two and the tick at the next
// whole second catches the third.)
constexpr timespec nextFaceChange(timespec now) { return timespec{now.tv_sec + 1, 0}; }

// Whether the wall clock has reached `instant` (a timer that fires early has not).
constexpr bool hasReached(timespec now, timespec instant) {
  return now.tv_sec != instant.tv_sec ? now.tv_sec > instant.tv_sec
                                      : now.tv_nsec >= instant.tv_nsec;
}

}  // namespace tarvello
