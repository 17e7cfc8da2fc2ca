/*
 * Builds the record-action question from a RecordQuestion: its text, four radio choices and the
 * "always" box, each preset from the question. The button-group ids are the dialog result numbers.
 * answer() converts the checked id back into an action through TDBRecordActions. It reports
 * acceptance only when OK closed the dialog and that conversion succeeds.
 */
#include "TdlgDatabaseRecord.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgDatabaseRecord::TdlgDatabaseRecord(const TRecordDialogs::RecordQuestion& question, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(tr("Database Record"));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(question.text, this);
  text->setWordWrap(true);
  // Plain text keeps markup-like characters in file names from being interpreted.
  text->setTextFormat(Qt::PlainText);
  layout->addWidget(text);

  mChoices = new QButtonGroup(this);
  // Button ids are the dialog's result numbers (1 move .. 4 remove).
  const QStringList captions = {tr("Move the database record to the new file"),
                                tr("Insert the new file into the database"),
                                tr("Leave the database record with the old file"),
                                tr("Remove the record from the database")};
  for (int i = 0; i < captions.size(); ++i) {
    auto* button = new QRadioButton(captions[i], this);
    // Ids start at 1, so the first caption is id 1 and the fourth is id 4.
    mChoices->addButton(button, i + 1);
    layout->addWidget(button);
  }
  choose(question.preselected);

  mAlways = new QCheckBox(tr("Always default to this option"), this);
  mAlways->setChecked(question.always);
  layout->addWidget(mAlways);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void TdlgDatabaseRecord::choose(TDBRecordAction action) {
  // The action's dialog result must be one of the ids 1 to 4, since button() gives null for any
  // other id.
  mChoices->button(TDBRecordActions::toDialogResult(action))->setChecked(true);
}

TRecordDialogs::RecordAnswer TdlgDatabaseRecord::answer() const {
  TRecordDialogs::RecordAnswer answer;
  answer.accepted = result() == QDialog::Accepted &&
                    TDBRecordActions::fromDialogResult(mChoices->checkedId(), answer.action);
  // The always flag is reported even when the dialog was cancelled.
  answer.always = mAlways->isChecked();
  return answer;
}
