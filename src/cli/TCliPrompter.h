#pragma once

#include "common/TPrompter.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <cstdio>

// Answers the core's questions on the command line. With --yes every question
// is answered Yes (and a choice takes its default), except a question before
// a file is deleted, which only a person answers. Otherwise a terminal is
// asked; without a terminal nothing waits: the question is printed and
// answered No (a choice is cancelled), so scripts never hang.
//
// Messages are shown in their terminal form (see terminalForm()). A message
// that comes once per file (an unsupported type) is counted instead of
// printed, and summary() names the count; --verbose prints each.
class TCliPrompter final : public TPrompter {
public:
  struct Options {
    bool assumeYes = false;
    bool quiet = false;
    bool verbose = false;
  };
  explicit TCliPrompter(Options options, std::FILE* input = stdin, std::FILE* output = stderr);

  // A terminal form of one of the core's messages: window words replaced
  // ("Press Cancel", menu paths), a repeated kind recognised.
  struct Terminal {
    QString text;
    QString kind;     // non-empty for a message counted in the summary
    QString item;     // what the counted message is about
    QString answers;  // what each answer of this question does
  };
  static Terminal terminalForm(const QString& text);

  // One line per kind of counted message ("3 files are not of a supported
  // type"); empty when there were none.
  QStringList summary() const;
  // The items counted under a kind, in order.
  QStringList counted(const QString& kind) const;

protected:
  Reply show(const TPrompt& prompt) override;
  Reply showOffer(const TPrompt& prompt, const QString& brief) override;
  int showChoice(const QString& title, const QString& text, const QStringList& options,
                 int defaultIndex) override;

private:
  QString readAnswer();

  Options mOptions;
  bool mInteractive;
  bool mOutputIsTerminal;
  std::FILE* mInput;
  std::FILE* mOutput;
  QList<QPair<QString, QString>> mCounted;  // kind, item
  QStringList mBriefsSaid;                  // offers told in one line this run
};
