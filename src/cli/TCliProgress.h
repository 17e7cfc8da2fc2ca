#pragma once

#include "common/TProgress.h"

#include <cstdio>

// A one-line progress bar on stderr, drawn only when stderr is a terminal.
class TCliProgress final : public TProgress {
public:
  explicit TCliProgress(std::FILE* output = stderr);

protected:
  void render(const State& state) override;
  void close() override;

private:
  std::FILE* mOutput;
  bool mTerminal;
  qint64 mLastDrawMs = -1;
};
