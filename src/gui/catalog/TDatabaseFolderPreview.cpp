/*
 * Shows, in one word-wrapped label, what catalog a folder holds without opening it. showFolder()
 * clears the label for a folder with no catalog, shows a short note when the catalog can't be
 * read, and otherwise lists its details.
 */
#include "TDatabaseFolderPreview.h"

#include "catalog/TCatalogFile.h"
#include "catalog/TCatalogInfo.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

TDatabaseFolderPreview::TDatabaseFolderPreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DatabaseFolderPreview"));
  auto* layout = new QVBoxLayout(this);
  mText = new QLabel(this);
  mText->setWordWrap(true);
  layout->addWidget(mText);
}

QString TDatabaseFolderPreview::text() const { return mText->text(); }

void TDatabaseFolderPreview::showFolder(const QString& folder) {
  if (!TCatalogFile::databaseExistsInDirectory(folder)) {
    mText->clear();
    return;
  }
  TCatalogInfo info;
  // When inspect fails, the password line depends on whatever it left in encrypted.
  if (!TCatalogInfo::inspect(folder, info)) {
    QString text = tr("This folder contains a database which cannot be accessed");
    if (info.encrypted) text += u'\n' + tr("The database is protected by a password.");
    mText->setText(text);
    return;
  }
  const QLocale locale;
  const auto yesNo = [](bool value) { return value ? tr("Yes") : tr("No"); };
  // The details are unlabelled lines in a fixed order: name, description, owner, encrypted,
  // read-only password, files at last save, then the creation and last-open dates in the locale's
  // short format.
  mText->setText(QStringList{tr("This folder contains the following database:"), info.name, info.description, info.owner,
                             yesNo(info.encrypted), yesNo(info.hasReadOnlyPassword), QString::number(info.filesAtLastSave),
                             locale.toString(info.createDate, QLocale::ShortFormat),
                             locale.toString(info.lastOpenDate, QLocale::ShortFormat)}
                     .join(u'\n'));
}
