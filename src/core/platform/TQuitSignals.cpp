/*
 * Uses one socket pair: the signal handler writes the signal number as a byte, and a socket
 * notifier reads it in the event loop and emits quitRequested.
 */
#include "TQuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};

void onSignal(int number) {
  const auto byte = static_cast<char>(number);
  // Only async-signal-safe work here: hand the number to the event loop.
  [[maybe_unused]] const auto written = ::write(gPipe[1], &byte, 1);
}

}  // namespace

TQuitSignals::TQuitSignals(QObject* parent) : QObject(parent) {
  // The socket pair is created once and shared by later instances; if it cannot be created, no
  // notifier or handlers are installed.
  if (gPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPipe) != 0) return;
  mNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
  connect(mNotifier, &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    if (::read(gPipe[0], &byte, 1) == 1) emit quitRequested(byte);
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes system calls a signal interrupts instead of failing them.
  action.sa_flags = SA_RESTART;
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

// The signals go back to their default action, while the socket pair stays open for a later
// instance.
TQuitSignals::~TQuitSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}
