/*
 * Shows the duplicate-file question from a DuplicateQuestion: two lines, two bold selectable
 * names, and a box that asks to delete the first file. Each of the five buttons goes through
 * finish(), which records the result and whether it was a "to All" button, then rejects on Cancel
 * and accepts otherwise. answer() returns that result, the delete wish and the for-all flag.
 */
#include "TdlgDuplicateFile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pixel width that the first name is shortened to in the box caption; the full name stays in the
// label and the tooltip.
constexpr int kNameWidth = 420;

QLabel* nameLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(name, parent);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

}  // namespace

TdlgDuplicateFile::TdlgDuplicateFile(const TRecordDialogs::DuplicateQuestion& question, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(tr("Duplicate File Found!"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(question.upperLine, this));
  layout->addWidget(nameLabel(question.second, this));
  layout->addWidget(new QLabel(question.lowerLine, this));
  layout->addWidget(nameLabel(question.first, this));

  // ElideMiddle keeps both the start and the end of a long path, dropping characters from its
  // middle.
  const QString shortName = fontMetrics().elidedText(question.first, Qt::ElideMiddle, kNameWidth);
  mDelete = new QCheckBox(tr("Delete the file, %1").arg(shortName), this);
  // The box is offered only for files already compared byte for byte, and
  // the hint says so: "No" with it ticked asks nothing more.
  mDelete->setToolTip(tr("If checked, then the identical file, %1, will be deleted").arg(question.first) +
                      QStringLiteral("\n") +
                      tr("The two files were compared byte for byte: their contents are identical."));
  // When deletion is not allowed the box starts unticked, whatever deleteChecked says.
  mDelete->setChecked(question.deleteAllowed && question.deleteChecked);
  // One file under two names: deleting it would delete the only copy.
  mDelete->setEnabled(question.deleteAllowed);
  layout->addWidget(mDelete);

  auto* buttons = new QDialogButtonBox(this);
  const auto add = [&](QDialogButtonBox::StandardButton button, TModalResult result, bool forAll) {
    connect(buttons->addButton(button), &QPushButton::clicked, this, [this, result, forAll] { finish(result, forAll); });
  };
  add(QDialogButtonBox::Yes, TModalResult::Yes, false);
  add(QDialogButtonBox::YesToAll, TModalResult::Yes, true);
  add(QDialogButtonBox::No, TModalResult::No, false);
  add(QDialogButtonBox::NoToAll, TModalResult::No, true);
  add(QDialogButtonBox::Cancel, TModalResult::Cancel, false);
  // Yes is the default button, so Enter answers Yes for this file only.
  buttons->button(QDialogButtonBox::Yes)->setDefault(true);
  layout->addWidget(buttons);
}

void TdlgDuplicateFile::finish(TModalResult result, bool forAll) {
  // mResult starts as Cancel, so closing the dialog without a button, for example with Escape,
  // still answers Cancel.
  mResult = result;
  mForAll = forAll;
  if (result == TModalResult::Cancel)
    reject();
  else
    accept();
}

TRecordDialogs::DuplicateAnswer TdlgDuplicateFile::answer() const {
  // Checking isEnabled as well means a disabled box never reports deletion, even if it was ticked
  // from code.
  return {mResult, mDelete->isEnabled() && mDelete->isChecked(), mForAll};
}
