#pragma once

#include "common/TPrompter.h"

class QWidget;

// Answers the core's questions with message boxes over the given window.
// Unattended (a run started to work by itself, nobody at the screen): no box
// is shown; each message goes to standard error and every question gets the
// safe answer, No (Cancel when it has no No), so nothing is deleted or
// overwritten on a question.
class TGuiPrompter final : public TPrompter {
 public:
  explicit TGuiPrompter(QWidget* parent = nullptr) : mParent(parent) {}
  void setParent(QWidget* parent) { mParent = parent; }
  void setUnattended(bool unattended) { mUnattended = unattended; }

 protected:
  Reply show(const TPrompt& prompt) override;
  int showChoice(const QString& title, const QString& text, const QStringList& options,
                 int defaultIndex) override;
  QString showText(const QString& title, const QString& text) override;

 private:
  Reply answerUnattended(const TPrompt& prompt) const;

  QWidget* mParent;
  bool mUnattended = false;
};
