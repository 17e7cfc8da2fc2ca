#pragma once

#include "TFolderChooser.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class TdmCatalogData;

// "Archived to CD" (caption "CD-ROM Archiving"): a source folder that was
// copied onto a disc is pointed at its place there, with its sub-folders or
// alone, and its pictures can get catalog thumbnails so the lists still show
// them once the disc is out. The files themselves are neither copied nor
// touched. OK keeps the dialog open when the new place is missing or the
// catalog refuses it.
// GUI thread only.
class TdlgCDArchive final : public QDialog {
  Q_OBJECT
 public:
  TdlgCDArchive(TdmCatalogData& catalog, qint64 pathID, QWidget* parent = nullptr);
  void setFolderChooser(TFolderChooser chooser) { mChooseFolder = std::move(chooser); }

  QLineEdit* newLocation() const { return mNewLocation; }
  QCheckBox* subFoldersBox() const { return mSubFolders; }
  QCheckBox* thumbnailsBox() const { return mThumbnails; }
  // OK's work: false (the dialog stays) when nothing was changed.
  bool archive();
  // The folder records that now point at the disc.
  const QList<qint64>& moved() const { return mMoved; }

 private:
  TdmCatalogData& mCatalog;
  qint64 mPathID;
  QString mFolder;
  TFolderChooser mChooseFolder = chooseFolderWithDialog;
  QLineEdit* mNewLocation = nullptr;
  QCheckBox* mSubFolders = nullptr;
  QCheckBox* mThumbnails = nullptr;
  QList<qint64> mMoved;
};
