/*
 * Moves the records of a catalog source folder to that folder's copy on a CD-ROM, and can build
 * catalog thumbnails for the moved records. The constructor resolves the path ID to a folder and
 * lays out the form. OK runs archive(), and only its success closes the dialog, so any refusal
 * leaves the dialog open for another try. The moved path IDs are kept in mMoved.
 */
#include "TdlgCDArchive.h"

#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "thumbs/TCatalogThumbs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TdlgCDArchive::TdlgCDArchive(TdmCatalogData& catalog, qint64 pathID, QWidget* parent)
    : QDialog(parent), mCatalog(catalog), mPathID(pathID), mFolder(catalog.pathIDToFolder(pathID)) {
  // A trailing slash is dropped so the folder compares equal to the cleaned target: "/photos/"
  // becomes "/photos", while "/" alone stays as it is.
  if (mFolder.size() > 1 && mFolder.endsWith(u'/')) mFolder.chop(1);
  setObjectName(QStringLiteral("dlgCDArchive"));
  setWindowTitle(tr("CD-ROM Archiving"));
  auto* grid = new QGridLayout(this);
  auto* steps =
      new QLabel(tr("When you have copied a source folder onto a CD-ROM, the database can follow it there, "
                    "so its keywords and descriptions stay with the files:") +
                     QStringLiteral("\n\n") + tr("1. Copy your source folder to your CD-ROM") + u'\n' +
                     tr("2. Select the Source Folder you have archived and click 'Archived to CD'") + u'\n' +
                     tr("3. Specify the updated details"),
                 this);
  steps->setWordWrap(true);
  grid->addWidget(steps, 0, 0, 1, 2);
  grid->addWidget(new QLabel(tr("The Source Folder that was archived to CD-ROM:"), this), 1, 0, 1, 2);
  auto* from = new QLineEdit(QDir::toNativeSeparators(mFolder), this);
  from->setReadOnly(true);
  grid->addWidget(from, 2, 0, 1, 2);
  grid->addWidget(new QLabel(tr("New location of the Source Folder on your CD-ROM:"), this), 3, 0, 1, 2);
  mNewLocation = new QLineEdit(this);
  mNewLocation->setObjectName(QStringLiteral("edtNewLocation"));
  mNewLocation->setMinimumWidth(360);
  grid->addWidget(mNewLocation, 4, 0);
  auto* browse = new QPushButton(tr("Browse.."), this);
  browse->setAutoDefault(false);
  grid->addWidget(browse, 4, 1);
  mSubFolders = new QCheckBox(tr("And all sub-folders"), this);
  mSubFolders->setObjectName(QStringLiteral("chkSubFolders"));
  mSubFolders->setChecked(true);
  grid->addWidget(mSubFolders, 5, 0, 1, 2);
  mThumbnails = new QCheckBox(tr("Create DB Thumbnails for these files"), this);
  mThumbnails->setObjectName(QStringLiteral("chkThumbnails"));
  mThumbnails->setChecked(true);
  grid->addWidget(mThumbnails, 6, 0, 1, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, 7, 0, 1, 2);
  // Browse starts at the filesystem root while the field is empty and at the typed text otherwise;
  // a cancelled chooser returns an empty string and leaves the field unchanged.
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString chosen =
        mChooseFolder(this, tr("New location of the Source Folder on your CD-ROM:"),
                      mNewLocation->text().isEmpty() ? QDir::rootPath() : mNewLocation->text());
    if (!chosen.isEmpty()) mNewLocation->setText(chosen);
  });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (archive()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TdlgCDArchive::archive() {
  // cleanPath removes redundant separators and dots, so "/media/cd/photos/" and
  // "/media/cd/./photos" both give "/media/cd/photos".
  const QString target = QDir::cleanPath(mNewLocation->text().trimmed());
  if (mNewLocation->text().trimmed().isEmpty()) {
    mCatalog.prompter().information(
        tr("You have not specified the new location of the folder on your CD-ROM."));
    return false;
  }
  // Moving onto the same folder returns false without a message, as does any target that
  // checkForDBFileInNewFolder rejects.
  if (target == mFolder || !mCatalog.checkForDBFileInNewFolder(mPathID, target, true)) return false;
  // With its sub-folders every record at or below the folder moves; without, this record alone.
  if (mSubFolders->isChecked())
    mMoved = mCatalog.batchRelocate(mFolder, target);
  else if (mCatalog.changeSourceDirectory(mPathID, target))
    mMoved = {mPathID};
  // When nothing moved, for instance after a failed changeSourceDirectory, the dialog stays open.
  if (mMoved.isEmpty()) return false;
  // Thumbnails kept in the catalog show the pictures while the disc is out.
  if (mThumbnails->isChecked()) {
    const TCatalogThumbs::TBuildResult made = TCatalogThumbs(mCatalog).createDBThumbs(mMoved, false);
    // Thumbnail failures only bring a warning: the move has already happened, so archive() still
    // reports success.
    if (made.failed > 0)
      mCatalog.prompter().warning(
          tr("The folder now points at your CD-ROM, but %1 thumbnails could not be made.").arg(made.failed));
  }
  return true;
}
