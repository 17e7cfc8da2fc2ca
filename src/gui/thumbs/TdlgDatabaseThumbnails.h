#pragma once

#include <QDialog>

class QCheckBox;
class QListWidget;
class QRadioButton;
class TdmCatalogData;

// "Database Thumbnails": builds the catalog's thumbnails for all files or for
// chosen source folders (optionally replacing existing ones), or deletes them
// all. OK runs the choice; the dialog stays open when a choice is incomplete.
// GUI thread only.
class TdlgDatabaseThumbnails : public QDialog {
  Q_OBJECT
public:
  explicit TdlgDatabaseThumbnails(TdmCatalogData& data, QWidget* parent = nullptr);

  // Runs the chosen action; false when it was refused or failed.
  bool run();

  QRadioButton* allFiles() const { return mAll; }
  QRadioButton* someFolders() const { return mFolders; }
  QRadioButton* deleteAll() const { return mDelete; }
  QListWidget* folderList() const { return mFolderList; }
  QCheckBox* overwrite() const { return mOverwrite; }

private:
  void updateEnabled();

  TdmCatalogData& mData;
  QRadioButton* mAll = nullptr;
  QRadioButton* mFolders = nullptr;
  QRadioButton* mDelete = nullptr;
  QListWidget* mFolderList = nullptr;
  QCheckBox* mOverwrite = nullptr;
};
