#pragma once

#include "common/TProgress.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// One line of progress on stderr, only when stderr is a terminal (never on a
// pipe, never with --quiet): counts, items per second and the time left,
// cleared when the work ends.
class TCliProgress final : public TProgress {
public:
  explicit TCliProgress(bool quiet = false, std::FILE* output = stderr);

  // The line drawn for a state after `elapsedMs` since the work began.
  static QString line(const State& state, qint64 elapsedMs);

protected:
  void render(const State& state) override;
  void close() override;

private:
  std::FILE* mOutput;
  bool mTerminal;
  QString mTitle;          // the work being timed
  QElapsedTimer mStarted;  // since its first update
  qint64 mLastDrawMs = -1;
};
