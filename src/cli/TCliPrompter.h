#pragma once

#include "common/TPrompter.h"

#include <cstdio>

// Answers the core's questions on the command line. With --yes every question
// is answered Yes (and a choice takes its default). Otherwise a terminal is
// asked; without a terminal nothing waits: the question is printed and
// answered No (a choice is cancelled), so scripts never hang.
class TCliPrompter final : public TPrompter {
public:
  TCliPrompter(bool assumeYes, std::FILE* input = stdin, std::FILE* output = stderr);

protected:
  Reply show(const TPrompt& prompt) override;
  int showChoice(const QString& title, const QString& text, const QStringList& options,
                 int defaultIndex) override;

private:
  QString readAnswer();

  bool mAssumeYes;
  bool mInteractive;
  std::FILE* mInput;
  std::FILE* mOutput;
};
