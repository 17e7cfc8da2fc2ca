#pragma once

#include "common/TPrompter.h"

class QWidget;

// Answers the core's questions with message boxes over the given window.
class TGuiPrompter final : public TPrompter {
 public:
  explicit TGuiPrompter(QWidget* parent = nullptr) : mParent(parent) {}
  void setParent(QWidget* parent) { mParent = parent; }

 protected:
  Reply show(const TPrompt& prompt) override;
  int showChoice(const QString& title, const QString& text, const QStringList& options,
                 int defaultIndex) override;
  QString showText(const QString& title, const QString& text) override;

 private:
  QWidget* mParent;
};
