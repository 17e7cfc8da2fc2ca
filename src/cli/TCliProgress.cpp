#include "TCliProgress.h"

#include <QDateTime>

#include <unistd.h>

TCliProgress::TCliProgress(std::FILE* output) : mOutput(output), mTerminal(isatty(fileno(output)) != 0) {}

void TCliProgress::render(const State& state) {
  if (!mTerminal) return;
  // Redrawing for every file of a large scan would cost more than the scan.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (mLastDrawMs >= 0 && now - mLastDrawMs < 100 && state.position < state.maximum) return;
  mLastDrawMs = now;
  QString message = state.message;
  if (message.size() > 50) message = QStringLiteral("...") + message.right(47);
  if (state.maximum > 0)
    std::fprintf(mOutput, "\r\033[K%s: %3d%% %s", qPrintable(state.title), state.percent(), qPrintable(message));
  else
    std::fprintf(mOutput, "\r\033[K%s: %s", qPrintable(state.title), qPrintable(message));
  std::fflush(mOutput);
}

void TCliProgress::close() {
  if (!mTerminal) return;
  std::fprintf(mOutput, "\r\033[K");
  std::fflush(mOutput);
  mLastDrawMs = -1;
}
