#pragma once

#include "common/TPrompter.h"

#include <QList>
#include <QString>
#include <QStringList>

// A prompter that answers from a script. Each expected question is matched
// by a piece of its text; a question that was not expected fails the test
// (and is answered Cancel). Messages (information, warnings, errors) are
// recorded and need no script.
class TScriptedPrompter final : public TPrompter {
 public:
  // The next question must contain textPart; it is answered with reply.
  TScriptedPrompter& expect(const QString& textPart, Reply reply);
  // The next choice must contain textPart; the option with this index is chosen.
  TScriptedPrompter& expectChoice(const QString& textPart, int index);
  // The next text question must contain textPart; it is answered with answer.
  TScriptedPrompter& expectText(const QString& textPart, const QString& answer);

  // Every text shown, questions and messages alike, in order.
  const QStringList& shown() const { return mShown; }
  // Messages that were not questions.
  const QStringList& messages() const { return mMessages; }
  int pending() const { return static_cast<int>(mScript.size()); }

  // Fails the test when scripted questions were never asked.
  ~TScriptedPrompter() override;

 protected:
  Reply show(const TPrompt& prompt) override;
  int showChoice(const QString& title, const QString& text, const QStringList& options,
                 int defaultIndex) override;
  QString showText(const QString& title, const QString& text) override;

 private:
  struct Step {
    QString textPart;
    bool choice = false;
    bool typed = false;
    QString answer;
    Reply reply = Reply::Cancel;
    int index = -1;
  };
  QList<Step> mScript;
  QStringList mShown;
  QStringList mMessages;
};
