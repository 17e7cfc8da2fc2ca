#pragma once

#include "TFolderChooser.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TdmCatalogData;

// "Source Folders": the catalog's source folders with their volume and file
// counts, and what can be done to them as a whole: rename one (on disk and in
// the catalog), relocate one that moved, remove one from the catalog (files
// stored inside the catalog are written back to disk first, files on disk
// stay untouched), name its drive (alone or with every folder of its volume),
// apply or clear the wildcard, and clear the whole catalog. Every change asks
// first.
// The list follows the catalog's folder records while the dialog is open.
// GUI thread only.
class TdlgSourceFolders : public QDialog {
  Q_OBJECT
public:
  // Asks for a new folder name; empty when cancelled.
  using TextPrompt = std::function<QString(const QString& caption, const QString& label, const QString& value)>;
  // Asks for a drive name and whether every folder of the same volume takes
  // it; the name is empty when cancelled.
  struct DriveName {
    QString name;
    bool sameVolume = false;
  };
  using DriveNamePrompt = std::function<DriveName(const QString& folder, const QString& current)>;

  explicit TdlgSourceFolders(TdmCatalogData& catalog, QWidget* parent = nullptr);
  void setFolderChooser(TFolderChooser chooser) { mChooseFolder = std::move(chooser); }
  void setTextPrompt(TextPrompt prompt) { mAskText = std::move(prompt); }
  void setDriveNamePrompt(DriveNamePrompt prompt) { mAskDriveName = std::move(prompt); }

  QTreeWidget* list() const { return mList; }
  // Selects the row of that folder (with or without a trailing "/").
  bool selectFolder(const QString& folder);

  // The buttons' work on the selected row; false when nothing changed.
  bool renameSelected();
  bool relocateSelected();
  bool removeSelected();
  bool editDriveName();
  bool clearDatabase();
  bool applyWildcard();
  bool clearWildcard();

public slots:
  // Reads the folder records again, keeping the selection.
  void reload();

private:
  qint64 selectedPathID() const;
  QString selectedFolder() const;
  void updateButtons();

  TdmCatalogData& mCatalog;
  TFolderChooser mChooseFolder = chooseFolderWithDialog;
  TextPrompt mAskText;
  DriveNamePrompt mAskDriveName;
  QTreeWidget* mList = nullptr;
  QLabel* mTotals = nullptr;
  QLineEdit* mWildcard = nullptr;
  QPushButton* mRename = nullptr;
  QPushButton* mRelocate = nullptr;
  QPushButton* mRemove = nullptr;
  QPushButton* mDriveName = nullptr;
  QPushButton* mClear = nullptr;
};
