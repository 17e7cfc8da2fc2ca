/*
 * Builds the export dialog: one radio option for entries and one for the keyword list, each with a
 * name box and a Save as button, plus the group-file box and the delimiter box. chooseOption
 * enables only the controls of the checked option. The constructor calls it once so that the
 * default, entries with the group file ticked, starts consistent. accept() requires a name, runs
 * it through the saveName hook, and closes only with a non-empty result stored in mFileName.
 */
#include "TdlgExport.h"

#include "TDelimiterBox.h"
#include "common/TPrompter.h"
#include "output/TNamedWidgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using TNamedWidgets::named;

TdlgExport::TdlgExport(const QString& current, TPrompter& prompter, THooks hooks, QWidget* parent)
    : QDialog(parent), mPrompter(prompter), mHooks(std::move(hooks)) {
  setWindowTitle(tr("Export Database Entries"));
  rdbExportDB =
      named(new QRadioButton(tr("Export all entries from the current database to the file:")), "rdbExportDB");
  edtDBFilename = named(new QLineEdit, "edtDBFilename");
  btnDBFilename = named(new QPushButton(tr("Save as...")), "btnDBFilename");
  chkGroupFile = named(new QCheckBox(tr("Also export keyword groups to a group definition file (*.kgr)")),
                       "chkGroupFile");
  rdbExpKeywords = named(new QRadioButton(tr("Export the keywords of the current database to the file:")),
                         "rdbExpKeywords");
  edtKwdFileName = named(new QLineEdit, "edtKwdFileName");
  btnKwdFileName = named(new QPushButton(tr("Save as...")), "btnKwdFileName");
  edtDelimit = TDelimiterBox::make(current, "edtDelimit");
  rdbExportDB->setChecked(true);
  chkGroupFile->setChecked(true);

  auto* grid = new QGridLayout;
  grid->addWidget(rdbExportDB, 0, 0, 1, 2);
  grid->addWidget(edtDBFilename, 1, 0);
  grid->addWidget(btnDBFilename, 1, 1);
  grid->addWidget(chkGroupFile, 2, 0, 1, 2);
  grid->addWidget(rdbExpKeywords, 3, 0, 1, 2);
  grid->addWidget(edtKwdFileName, 4, 0);
  grid->addWidget(btnKwdFileName, 4, 1);
  auto* form = new QFormLayout;
  form->addRow(tr("Separate fields with the character:"), edtDelimit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgExport::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TdlgExport::reject);
  // toggled fires both when this button gains and when it loses the check, so one connection
  // covers switching either way.
  connect(rdbExportDB, &QRadioButton::toggled, this, &TdlgExport::chooseOption);
  for (auto [button, box] : {std::pair{btnDBFilename, edtDBFilename}, {btnKwdFileName, edtKwdFileName}})
    connect(button, &QPushButton::clicked, this, [this, box] {
      // The box's current text is passed to the hook; an empty answer (cancel) leaves the box as
      // it was.
      if (const QString file = mHooks.chooseFile(box->text()); !file.isEmpty()) box->setText(file);
    });
  chooseOption();
}

bool TdlgExport::keywordList() const {
  return rdbExpKeywords->isChecked();
}

bool TdlgExport::groupFile() const {
  // In keyword mode this is false even if the box is still ticked.
  return !keywordList() && chkGroupFile->isChecked();
}

QString TdlgExport::delimiter() const {
  return TDelimiterBox::text(edtDelimit);
}

void TdlgExport::chooseOption() {
  const bool entries = rdbExportDB->isChecked();
  for (QWidget* widget : std::initializer_list<QWidget*>{edtDBFilename, btnDBFilename, chkGroupFile})
    widget->setEnabled(entries);
  edtKwdFileName->setEnabled(!entries);
  btnKwdFileName->setEnabled(!entries);
}

void TdlgExport::accept() {
  // Writes the text as TDelimiterBox::text reads it back into the edit field.
  edtDelimit->setEditText(delimiter());
  // Trimmed, so a name of only spaces counts as empty and keeps the dialog open.
  const QString name = (keywordList() ? edtKwdFileName : edtDBFilename)->text().trimmed();
  if (name.isEmpty()) {
    mPrompter.warning(tr("You have not specified a file name!"));
    return;
  }
  // The dialog is disabled while the save-name check may prompt, and enabled again before its
  // answer is looked at.
  setEnabled(false);
  // ".csv" is passed in both modes. An empty answer keeps the dialog open with mFileName empty.
  mFileName = mHooks.saveName(name, QStringLiteral(".csv"));
  setEnabled(true);
  if (mFileName.isEmpty()) return;
  QDialog::accept();
}
