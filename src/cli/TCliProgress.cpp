/*
 * Draws one progress line on a terminal and rewrites it in place. Nothing is drawn when quiet is
 * set or the output stream is not a terminal. render restarts its clock when the title changes and
 * redraws at most every 100 ms, except when the position has reached the maximum. close clears the
 * line and resets the clock, so the next render starts a new timing.
 */
#include "TCliProgress.h"

#include <unistd.h>

namespace {

QString duration(qint64 seconds) {
  // 3725 seconds gives "1:02:05"; 125 seconds gives "2:05".
  if (seconds >= 3600) return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

TCliProgress::TCliProgress(bool quiet, std::FILE* output)
    : mOutput(output), mTerminal(!quiet && isatty(fileno(output)) != 0) {}

QString TCliProgress::line(const State& state, qint64 elapsedMs) {
  QString text = state.title + QStringLiteral(": ");
  if (state.maximum > 0) {
    text += QStringLiteral("%1/%2 (%3%)").arg(state.position).arg(state.maximum).arg(state.percent());
    // A rate needs a little time behind it to mean anything.
    if (elapsedMs >= 1000 && state.position > 0) {
      // For example, 500 of 2000 after 2000 ms gives a rate of 250 per second and (2000 - 500) /
      // 250 = 6 seconds, shown as "0:06".
      const double rate = state.position * 1000.0 / static_cast<double>(elapsedMs);
      const qint64 left = static_cast<qint64>(static_cast<double>(state.maximum - state.position) / rate);
      text += QStringLiteral(", %1 files/s, %2 left").arg(qRound(rate)).arg(duration(left));
    }
  }
  QString message = state.message;
  // The end of the message is kept, usually the file name: "..." plus the last 37 characters makes
  // 40.
  if (message.size() > 40) message = QStringLiteral("...") + message.right(37);
  if (!message.isEmpty()) text += (state.maximum > 0 ? QStringLiteral("  ") : QString()) + message;
  return text;
}

void TCliProgress::render(const State& state) {
  if (!mTerminal) return;
  if (state.title != mTitle || !mStarted.isValid()) {
    mTitle = state.title;
    mStarted.start();
    mLastDrawMs = -1;
  }
  // Redrawing for every file of a large scan would cost more than the scan.
  const qint64 now = mStarted.elapsed();
  // The first draw always happens. With a maximum of 0, position < maximum is false for any
  // position from 0 up, so every call draws.
  if (mLastDrawMs >= 0 && now - mLastDrawMs < 100 && state.position < state.maximum) return;
  mLastDrawMs = now;
  // "\r" returns to the start of the line, and ESC [K clears the old text to its end.
  std::fprintf(mOutput, "\r\033[K%s", qPrintable(line(state, now)));
  std::fflush(mOutput);
}

void TCliProgress::close() {
  mTitle.clear();
  mStarted.invalidate();
  if (!mTerminal) return;
  std::fprintf(mOutput, "\r\033[K");
  std::fflush(mOutput);
  mLastDrawMs = -1;
}
