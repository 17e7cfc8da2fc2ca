/*
 * Builds the import dialog, which chooses between full database entries and a keyword list read
 * from a file, plus the field delimiter. chooseOption() enables the controls of the checked
 * option, and the delimiter only when records are split into fields. accept() checks the file
 * name, the caller's mayImport hook and the delimiter before closing. The caller reads
 * keywordList(), fileName() and delimiter() afterwards, and both Browse buttons go through the
 * hooks' chooseFile.
 */
#include "TDlgImport.h"

#include "TDelimiterBox.h"
#include "common/TPrompter.h"
#include "output/TNamedWidgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using TNamedWidgets::named;

TDlgImport::TDlgImport(const QString& current, TPrompter& prompter, THooks hooks, QWidget* parent)
    : QDialog(parent), mPrompter(prompter), mHooks(std::move(hooks)) {
  setWindowTitle(tr("Import Database Entries"));
  rdbImport = named(new QRadioButton(tr("Import complete database entries from the file:")), "rdbImport");
  edtImport = named(new QLineEdit, "edtImport");
  btnImpBrowse = named(new QPushButton(tr("Browse...")), "btnImpBrowse");
  chkfileexists =
      named(new QCheckBox(tr("Do not import entries for files or folders that cannot be located")),
            "chkfileexists");
  chkAppendDescription =
      named(new QCheckBox(tr("Append descriptions to existing file descriptions")), "chkAppendDescription");
  rdbKeywordImp = named(new QRadioButton(tr("Import a list of Keywords into the database from the file:")),
                        "rdbKeywordImp");
  edtKeywordImp = named(new QLineEdit, "edtKeywordImp");
  btnKeywordImp = named(new QPushButton(tr("Browse...")), "btnKeywordImp");
  chkKeywordImpGroups =
      named(new QCheckBox(tr("Keyword entries may include a Keyword Group")), "chkKeywordImpGroups");
  lblKeywordImpGroups = named(new QLabel, "lblKeywordImpGroups");
  lblDelimiter = new QLabel(tr("Character used to separate fields within each record:"));
  chardelim = TDelimiterBox::make(current, "chardelim");
  // Read-only, so a path can come only from the Browse buttons.
  edtImport->setReadOnly(true);
  edtKeywordImp->setReadOnly(true);
  rdbImport->setChecked(true);
  chkfileexists->setChecked(true);
  chkKeywordImpGroups->setChecked(true);

  auto* grid = new QGridLayout;
  grid->addWidget(rdbImport, 0, 0, 1, 2);
  grid->addWidget(edtImport, 1, 0);
  grid->addWidget(btnImpBrowse, 1, 1);
  grid->addWidget(chkfileexists, 2, 0, 1, 2);
  grid->addWidget(chkAppendDescription, 3, 0, 1, 2);
  grid->addWidget(rdbKeywordImp, 4, 0, 1, 2);
  grid->addWidget(edtKeywordImp, 5, 0);
  grid->addWidget(btnKeywordImp, 5, 1);
  grid->addWidget(chkKeywordImpGroups, 6, 0);
  grid->addWidget(lblKeywordImpGroups, 6, 1);
  grid->addWidget(lblDelimiter, 7, 0);
  grid->addWidget(chardelim, 7, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TDlgImport::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TDlgImport::reject);
  // Watching rdbImport is enough, since picking the other radio unchecks it and fires this too.
  connect(rdbImport, &QRadioButton::toggled, this, &TDlgImport::chooseOption);
  connect(chkKeywordImpGroups, &QCheckBox::toggled, this, &TDlgImport::chooseOption);
  // Each Browse button fills its own line edit; an empty choice leaves the text as it was.
  for (auto* box : {edtImport, edtKeywordImp})
    connect(box == edtImport ? btnImpBrowse : btnKeywordImp, &QPushButton::clicked, this, [this, box] {
      if (const QString file = mHooks.chooseFile(); !file.isEmpty()) box->setText(file);
    });
  // The example shows the delimiter itself (a real tab for "T").
  const auto example = [this] {
    // The example shows a real tab when the box reads "T"; with "#" it reads "Example:
    // Keyword1#Group1".
    const QString shown = delimiter() == u"T" ? QStringLiteral("\t") : delimiter();
    lblKeywordImpGroups->setText(tr("Example: Keyword1%1Group1").arg(shown));
  };
  connect(chardelim, &QComboBox::editTextChanged, this, example);
  example();
  // Sets the enabled states once for the starting option.
  chooseOption();
}

bool TDlgImport::keywordList() const {
  return rdbKeywordImp->isChecked();
}

QString TDlgImport::fileName() const {
  return (keywordList() ? edtKeywordImp : edtImport)->text();
}

QString TDlgImport::delimiter() const {
  return TDelimiterBox::text(chardelim);
}

void TDlgImport::chooseOption() {
  const bool entries = rdbImport->isChecked();
  for (QWidget* widget :
       std::initializer_list<QWidget*>{edtImport, btnImpBrowse, chkfileexists, chkAppendDescription})
    widget->setEnabled(entries);
  for (QWidget* widget : std::initializer_list<QWidget*>{edtKeywordImp, btnKeywordImp, chkKeywordImpGroups,
                                                         lblKeywordImpGroups})
    widget->setEnabled(!entries);
  // Full entries always use the delimiter; a keyword list needs it only when entries may carry a
  // group.
  const bool delimited = entries || chkKeywordImpGroups->isChecked();
  chardelim->setEnabled(delimited);
  lblDelimiter->setEnabled(delimited);
}

void TDlgImport::accept() {
  // Rewrites the box with the normalised text, so an emptied box shows "#" before the checks and
  // the confirmation use it.
  chardelim->setEditText(delimiter());
  if (fileName().isEmpty()) {
    mPrompter.warning(tr("You have not specified a file name to import from!"));
    return;
  }
  // The caller's hook can refuse, and the dialog then stays open.
  if (!mHooks.mayImport()) return;
  const QString shown = delimiter();
  // The delimiter is confirmed only when it will be used, and Cancel keeps the dialog open; for a
  // tab the message names the letter "T".
  if ((!keywordList() || chkKeywordImpGroups->isChecked()) &&
      mPrompter.confirm(tr("You have identified the character '%1' as your field delimiter.  This means "
                           "that Tallyframe expects to find items separated by a '%2' within a record.  "
                           "Are you ready to proceed?")
                            .arg(shown, shown),
                        TPrompt::Ok | TPrompt::Cancel) != TModalResult::Yes)
    return;
  // Reached only after every check has passed.
  QDialog::accept();
}
