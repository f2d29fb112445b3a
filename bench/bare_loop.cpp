// The reference for what a 1 kHz clock costs at the least: wake every millisecond, read the
// wall clock, convert it to local time. Runs until it is killed.
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

int main() {
  const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  if (fd < 0) return 1;
  const itimerspec period{{0, 1'000'000}, {0, 1'000'000}};
  if (timerfd_settime(fd, 0, &period, nullptr) != 0) return 1;
  volatile int sink = 0;
  for (;;) {
    std::uint64_t expirations = 0;
    if (read(fd, &expirations, sizeof expirations) != sizeof expirations) return 1;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    sink = sink + local.tm_sec;
  }
}
