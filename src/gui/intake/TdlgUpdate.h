#pragma once

#include "intake/TCatalogUpdate.h"
#include "intake/TScanReport.h"

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QPushButton;
class QRadioButton;
class TdmCatalogData;

// "Update Database": brings the catalog in step with its source folders
// with the user's choices (TCatalogUpdate), then optimises it. The boxes
// enable one another as they mean something: the scan choices only while
// new files are added, the two "Ignore" boxes only while vanished ones are
// removed. An automatic update (at start) sets the boxes from its mode and
// presses OK itself; when its run fails the dialog closes as cancelled.
// GUI thread only.
class TdlgUpdate final : public QDialog {
  Q_OBJECT
 public:
  // Asks which source folders to scan, starting from those chosen; an empty
  // list when nothing was chosen or the user cancelled.
  using FolderChooser = std::function<QList<qint64>(const QList<qint64>& chosen)>;

  // selected: the session's chosen source folders (PathIDs joined by ","),
  // read and written back by the dialog.
  TdlgUpdate(TdmCatalogData& catalog, QString& selected, QWidget* parent = nullptr);
  void setFolderChooser(FolderChooser chooser) { mChooseFolders = std::move(chooser); }
  // Sets the boxes for an automatic update and presses OK at once.
  void startAutomatic(TCatalogUpdate::Automatic mode);

  TUpdateChoices choices() const;
  void setChoices(const TUpdateChoices& choices);
  const TScanReport& report() const { return mReport; }

  void accept() override;

 private:
  void updateControls();
  bool chooseFolders();

  TdmCatalogData& mCatalog;
  QString& mSelected;
  FolderChooser mChooseFolders;
  TScanReport mReport;
  bool mAutomatic = false;
  QCheckBox* mAddNew = nullptr;
  QRadioButton* mScanAll = nullptr;
  QRadioButton* mScanSelected = nullptr;
  QPushButton* mSelect = nullptr;
  QCheckBox* mRemove = nullptr;
  QCheckBox* mKeepHardDisk = nullptr;
  QCheckBox* mKeepRemovable = nullptr;
  QCheckBox* mWithoutConfirmation = nullptr;
};

// "Select Source Directories": the source folders to scan for new files.
class TdlgSelectSourceDirs final : public QDialog {
  Q_OBJECT
 public:
  TdlgSelectSourceDirs(TdmCatalogData& catalog, const QList<qint64>& chosen, QWidget* parent = nullptr);
  QList<qint64> chosen() const;
  void accept() override;

 private:
  TdmCatalogData& mCatalog;
  class QListWidget* mList = nullptr;
};
