#pragma once

#include "TModalResult.h"

#include <QSet>
#include <QString>
#include <QStringList>

// What one message box shows.
struct TPrompt {
  enum class Kind { Information, Warning, Error, Confirmation };
  enum Button { Ok = 0x1, Yes = 0x2, No = 0x4, Cancel = 0x8, All = 0x10 };

  Kind kind = Kind::Information;
  QString title;
  QString text;
  int buttons = Ok;
  TModalResult defaultAnswer = TModalResult::Yes;
  // A question that deletes or trashes a user's file: only a person's answer
  // counts. A front end that answers Yes for everyone (a --yes switch)
  // answers No here; without a person the answer is No.
  bool personOnly = false;
};

// The core's only way to ask the user something. The desktop program answers
// with message boxes, the command line with its flags or a terminal question,
// and tests with a scripted fake.
//
// "All": a question asked with a memory key offers an "All" button; once it is
// chosen, the same key is answered Yes without asking until beginCommand()
// starts the next command.
//
// Used from the thread that runs the command (the GUI thread in the program).
class TPrompter {
 public:
  // What a front end returns for one box.
  enum class Reply { Ok, Yes, No, Cancel, All };

  virtual ~TPrompter() = default;

  void information(const QString& text, const QString& title = {});
  void warning(const QString& text, const QString& title = {});
  void error(const QString& text, const QString& title = {});

  // A question; the buttons are TPrompt::Button flags (Yes|No by default).
  // Returns Yes, No or Cancel; "All" counts as Yes and is remembered under allKey.
  // personOnly: a question before a user's file is replaced (TPrompt).
  TModalResult confirm(const QString& text, int buttons = TPrompt::Yes | TPrompt::No,
                       const QString& allKey = {}, const QString& title = {},
                       TModalResult defaultAnswer = TModalResult::Yes, bool personOnly = false);

  // A question before a user's file is deleted or trashed (Yes|No, default
  // No, no "All"): Yes only when a person answered exactly this question.
  bool confirmDeletion(const QString& text, const QString& title = {});
  // A one-time offer (a usage tip asking to turn a feature on; Yes|No).
  // Where nobody can answer, a front end may say the one line brief instead
  // and answer Cancel, so that the offer stays due for a person.
  TModalResult offer(const QString& text, const QString& brief);

  // A choice among named options; returns the chosen index, or -1 when cancelled.
  int choose(const QString& text, const QStringList& options, int defaultIndex = 0,
             const QString& title = {});
  // A line of text a person types; empty when cancelled or when nobody can answer.
  QString askText(const QString& text, const QString& title = {}) { return showText(title, text); }

  // Starts a new command: every remembered "All" answer is forgotten.
  void beginCommand() { mAllAnswered.clear(); }

  bool allAnswered(const QString& allKey) const { return mAllAnswered.contains(allKey); }
  // Answers the questions of allKey Yes for the rest of the command, as if
  // "All" had been chosen: for a command whose own words already agreed.
  void answerAll(const QString& allKey) { mAllAnswered.insert(allKey); }

 protected:
  virtual Reply show(const TPrompt& prompt) = 0;
  virtual Reply showOffer(const TPrompt& prompt, const QString&) { return show(prompt); }
  virtual int showChoice(const QString& title, const QString& text, const QStringList& options,
                         int defaultIndex) = 0;
  // Where nobody can type an answer the question counts as cancelled.
  virtual QString showText(const QString&, const QString&) { return {}; }

 private:
  QSet<QString> mAllAnswered;
};
