// The signal handlers and the pipe that carries them to the event loop.
#include "quit_on_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <stdexcept>

namespace {

// At file scope because a signal handler is given no object; a second QuitOnSignals alive at once
// would overwrite these descriptors.
std::array<int, 2> pipeEnds{-1, -1};
constexpr std::array<int, 3> kQuitSignals{SIGTERM, SIGINT, SIGHUP};

extern "C" void onQuitSignal(int signal) {
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t n = write(pipeEnds[1], &byte, 1);
  errno = saved;
}

}  // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
  // Non-blocking at both ends: the handler cannot hang on a full pipe, and the draining loop below
  // ends once the pipe is empty.
  if (pipe2(pipeEnds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error("cannot make the signal pipe");
  }
  auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [] {
    std::array<char, 16> buffer{};
    while (read(pipeEnds[0], buffer.data(), buffer.size()) > 0) {
    }
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kQuitSignals) {
    if (sigaction(s, &action, nullptr) != 0) throw std::runtime_error("cannot handle signals");
  }
}

QuitOnSignals::~QuitOnSignals() {
  // Default actions return before the pipe closes, so no late signal writes to a closed
  // descriptor.
  for (int s : kQuitSignals) signal(s, SIG_DFL);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}
