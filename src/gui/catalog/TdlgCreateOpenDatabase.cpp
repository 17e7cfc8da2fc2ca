/*
 * Builds and runs the dialog that either creates a new catalog or browses for an existing catalog
 * folder. The create branch has name, location and example-entries fields, and the browse branch
 * only picks a folder. Both the Browse button and OK on the browse branch use the same replaceable
 * folder chooser. accept() fills mDirectory, and also mCreatedName on create, and closes the
 * dialog only when a folder was picked or the catalog was created; any other outcome keeps the
 * dialog open. prompt() runs the dialog modally and copies the name and directory out only when it
 * was accepted.
 */
#include "TdlgCreateOpenDatabase.h"

#include "catalog/TCatalogFile.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgCreateOpenDatabase::TdlgCreateOpenDatabase(TdmCatalogData& catalog, bool showOpenOption, QWidget* parent)
    : QDialog(parent), mData(catalog) {
  setObjectName(QStringLiteral("dlgCreateOpenDatabase"));
  setWindowTitle(tr("Create/Open Database"));
  auto* layout = new QVBoxLayout(this);
  // The current-catalog line is added only when a catalog is open, and its folder is read from the
  // catalog record.
  if (catalog.active())
    layout->addWidget(new QLabel(tr("You are currently using the database in the folder, %1.  What would you like to do?")
                                     .arg(catalog.dbRecord().directory), this));
  mCreate = new QRadioButton(tr("Create a new database"), this);
  mBrowse = new QRadioButton(tr("Browse for a database to open"), this);
  mCreate->setChecked(true);
  // The browse radio stays in the layout but is hidden when showOpenOption is false, so with
  // mCreate checked the create branch is the only one the user can reach.
  mBrowse->setVisible(showOpenOption);
  layout->addWidget(mCreate);

  auto* form = new QFormLayout;
  mName = new QLineEdit(this);
  mLocation = new QLineEdit(this);
  auto* browse = new QPushButton(tr("Browse..."), this);
  auto* locationRow = new QHBoxLayout;
  locationRow->addWidget(mLocation, 1);
  locationRow->addWidget(browse);
  form->addRow(tr("Name:"), mName);
  form->addRow(tr("Location:"), locationRow);
  layout->addLayout(form);
  mExamples = new QCheckBox(tr("Add example entries to the database"), this);
  mExamples->setChecked(true);
  layout->addWidget(mExamples);
  layout->addWidget(mBrowse);

  // The default catalog's place is offered unless a catalog is already there.
  const QString defaultFolder = catalog.paths().defaultCatalog();
  // The default folder and name are filled in only when no catalog exists there yet; otherwise
  // both fields start empty.
  if (!TCatalogFile::databaseExistsInDirectory(defaultFolder)) {
    mLocation->setText(defaultFolder);
    mName->setText(QStringLiteral("VKL Default"));
  }
  // Each create field follows mCreate's checked state: picking browse sends toggled(false) and
  // disables them, and picking create again enables them.
  for (QWidget* field : {static_cast<QWidget*>(mName), static_cast<QWidget*>(mLocation),
                         static_cast<QWidget*>(browse), static_cast<QWidget*>(mExamples)})
    connect(mCreate, &QRadioButton::toggled, field, &QWidget::setEnabled);
  connect(browse, &QPushButton::clicked, this, &TdlgCreateOpenDatabase::browseLocation);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgCreateOpenDatabase::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void TdlgCreateOpenDatabase::browseLocation() {
  const QString typed = mLocation->text().trimmed();
  // An empty location starts the chooser in the home folder, otherwise at the typed text; a
  // cancelled chooser returns an empty string and leaves the field unchanged.
  const QString folder = mChooseFolder(
      this, tr("Please select or create a folder where you would like your new database to be located"),
      typed.isEmpty() ? QDir::homePath() : typed);
  if (!folder.isEmpty()) mLocation->setText(folder);
}

void TdlgCreateOpenDatabase::accept() {
  if (mBrowse->isChecked()) {
    // Without a catalog open the chooser starts in the user's home, never in
    // the program's own folder.
    const QString current = mData.dbRecord().directory;
    const QString folder =
        mChooseFolder(this, tr("Please select the folder where the desired database is located"),
                      current.isEmpty() ? QDir::homePath() : current);
    // Cancelling the chooser returns to the dialog instead of closing it.
    if (folder.isEmpty()) return;
    // On this branch only the directory is set; name() stays empty because mCreatedName is written
    // only after a create.
    mDirectory = TCatalogFile::normalizeDirectory(folder);
    QDialog::accept();
    return;
  }
  const QString name = mName->text().trimmed();
  // The status converts to false for a rejected name; its message is shown and the dialog stays
  // open.
  if (const TStatus check = TdmCatalogData::checkDatabaseName(name); !check) {
    mData.prompter().information(check.message());
    return;
  }
  // Typed blanks around the location are dropped, and the field then shows
  // the folder that is created.
  const QString location = mLocation->text().trimmed();
  if (location.isEmpty()) {
    mData.prompter().information(
        tr("Please enter the folder where the new database is to be created, or choose one with the button "
           "beside "
           "it."));
    return;
  }
  mLocation->setText(location);
  // If creation fails the dialog simply stays open, with no message added here.
  if (!mData.createDatabase(location, name, mExamples->isChecked())) return;
  // The directory is read back from the catalog record after creation instead of being taken from
  // the typed location.
  mDirectory = mData.dbRecord().directory;
  mCreatedName = name;
  QDialog::accept();
}

bool TdlgCreateOpenDatabase::prompt(TdmCatalogData& data, QString& name, bool showOpenOption, QString& directory,
                                    QWidget* parent) {
  TdlgCreateOpenDatabase dialog(data, showOpenOption, parent);
  // On cancel the caller's name and directory are left exactly as they were.
  if (dialog.exec() != QDialog::Accepted) return false;
  name = dialog.name();
  directory = dialog.directory();
  return true;
}
