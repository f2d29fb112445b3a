// The floor under any clock's latency: a bare program that arms a CLOCK_REALTIME timerfd for
// each whole second and prints how late past the second it woke, in ms, one line a second.
//   second_timer_floor SECONDS
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  const long seconds = argc > 1 ? std::atol(argv[1]) : 0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s SECONDS\n", argv[0]);
    return 2;
  }
  // The same least timer slack as the clock's refresh thread.
  prctl(PR_SET_TIMERSLACK, 1UL);
  const int fd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
  if (fd < 0) return 1;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  for (long i = 0; i < seconds; ++i) {
    const itimerspec once{{0, 0}, {now.tv_sec + 1, 0}};
    if (timerfd_settime(fd, TFD_TIMER_ABSTIME, &once, nullptr) != 0) return 1;
    std::uint64_t expirations = 0;
    if (read(fd, &expirations, sizeof expirations) != sizeof expirations) return 1;
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("%.3f\n", static_cast<double>(now.tv_nsec) / 1e6);
    std::fflush(stdout);
  }
  return 0;
}
