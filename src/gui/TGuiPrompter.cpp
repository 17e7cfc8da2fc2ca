/*
 * Answers the core's three kinds of question with Qt dialogs over mParent: a message with buttons,
 * a choice from a list, and a line of text. When mUnattended is set no dialog is shown. The text
 * is printed to standard error and a fixed answer is returned instead. titleOr() gives each dialog
 * the application's display name when no title is passed.
 */
#include "TGuiPrompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace {

QString titleOr(const QString& title) {
  return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

}  // namespace

TPrompter::Reply TGuiPrompter::answerUnattended(const TPrompt& prompt) const {
  const bool question = prompt.kind == TPrompt::Kind::Confirmation;
  // A message that is not a confirmation answers Ok. A confirmation answers No if it offers No,
  // else Cancel, even when Cancel is not among its buttons.
  const Reply reply = !question ? Reply::Ok : (prompt.buttons & TPrompt::No) ? Reply::No : Reply::Cancel;
  std::fprintf(stderr, "tallyframe: %s%s\n", qPrintable(prompt.text),
               !question            ? ""
               : reply == Reply::No ? " -> no (unattended)"
                                    : " -> cancel (unattended)");
  return reply;
}

TPrompter::Reply TGuiPrompter::show(const TPrompt& prompt) {
  if (mUnattended) return answerUnattended(prompt);
  QMessageBox box(mParent);
  box.setWindowTitle(titleOr(prompt.title));
  // Texts carry names the user typed (files, keywords): never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(prompt.text);
  switch (prompt.kind) {
    case TPrompt::Kind::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case TPrompt::Kind::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case TPrompt::Kind::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case TPrompt::Kind::Confirmation:
      box.setIcon(QMessageBox::Question);
      break;
  }
  QAbstractButton* ok = nullptr;
  QAbstractButton* yes = nullptr;
  QAbstractButton* no = nullptr;
  QAbstractButton* all = nullptr;
  QAbstractButton* cancel = nullptr;
  // Each flag adds its own button, and the pointer is kept so clickedButton() can be matched
  // below. The All flag becomes YesToAll.
  if (prompt.buttons & TPrompt::Ok) ok = box.addButton(QMessageBox::Ok);
  if (prompt.buttons & TPrompt::Yes) yes = box.addButton(QMessageBox::Yes);
  if (prompt.buttons & TPrompt::All) all = box.addButton(QMessageBox::YesToAll);
  if (prompt.buttons & TPrompt::No) no = box.addButton(QMessageBox::No);
  if (prompt.buttons & TPrompt::Cancel) cancel = box.addButton(QMessageBox::Cancel);
  // Only No or Cancel can be made the default, and only if its button was added; otherwise the box
  // keeps its own default.
  if (prompt.defaultAnswer == TModalResult::No && no) box.setDefaultButton(qobject_cast<QPushButton*>(no));
  if (prompt.defaultAnswer == TModalResult::Cancel && cancel)
    box.setDefaultButton(qobject_cast<QPushButton*>(cancel));
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  if (clicked && clicked == ok) return Reply::Ok;
  if (clicked && clicked == yes) return Reply::Yes;
  if (clicked && clicked == all) return Reply::All;
  if (clicked && clicked == no) return Reply::No;
  // Closing the box counts as Cancel, or as No when there is no Cancel button.
  return cancel || !no ? Reply::Cancel : Reply::No;
}

int TGuiPrompter::showChoice(const QString& title, const QString& text, const QStringList& options,
                             int defaultIndex) {
  if (mUnattended) {
    std::fprintf(stderr, "tallyframe: %s -> cancel (unattended)\n", qPrintable(text));
    return -1;
  }
  QInputDialog dialog(mParent);
  dialog.setWindowTitle(titleOr(title));
  dialog.setLabelText(text);
  // The first QLabel child found is set to plain text, so file names or keywords in the text are
  // not read as markup.
  if (auto* label = dialog.findChild<QLabel*>()) label->setTextFormat(Qt::PlainText);
  dialog.setComboBoxItems(options);
  dialog.setComboBoxEditable(false);
  // An out-of-range defaultIndex leaves the selection as the dialog sets it.
  if (defaultIndex >= 0 && defaultIndex < options.size()) dialog.setTextValue(options.at(defaultIndex));
  if (dialog.exec() != QDialog::Accepted) return -1;
  // The chosen text is mapped back to its index; with duplicate options the first equal text's
  // index is returned.
  return static_cast<int>(options.indexOf(dialog.textValue()));
}

QString TGuiPrompter::showText(const QString& title, const QString& text) {
  if (mUnattended) {
    std::fprintf(stderr, "tallyframe: %s -> cancel (unattended)\n", qPrintable(text));
    return {};
  }
  QInputDialog dialog(mParent);
  dialog.setWindowTitle(titleOr(title));
  dialog.setLabelText(text);
  if (auto* label = dialog.findChild<QLabel*>()) label->setTextFormat(Qt::PlainText);
  dialog.setInputMode(QInputDialog::TextInput);
  // A cancelled dialog and an answer of only spaces both give an empty string.
  return dialog.exec() == QDialog::Accepted ? dialog.textValue().trimmed() : QString();
}
