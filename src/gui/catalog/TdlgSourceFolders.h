#pragma once

#include "TFolderChooser.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TdmCatalogData;

// "Source Folders", a page of "Database Settings and Source Folders"
// (TdlgSourceDir): the catalog's source folders with their volume and file
// counts, and what can be done to them as a whole: add folders (the
// add-files wizard), rename one (on disk and in the catalog), relocate one
// that moved, point one at the CD-ROM it was archived to (TdlgCDArchive), remove one from the catalog (files
// stored inside the catalog are written back to disk first, files on disk
// stay untouched), name its drive (alone or with every folder of its volume),
// show what is known of it, edit its default keywords,
// apply or clear the wildcard, and clear the whole catalog. Every change asks
// first.
// The list follows the catalog's folder records while the dialog is open.
// GUI thread only.
class TdlgSourceFolders : public QWidget {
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
  // Asks where a folder went and whether its sub-folders went with it; the
  // target is empty when cancelled.
  struct Relocation {
    QString target;
    bool subFolders = true;
  };
  using RelocatePrompt = std::function<Relocation(const QString& folder)>;
  // Edits the default keywords of a source folder.
  using KeywordEditor = std::function<void(qint64 pathID)>;
  // Archives a source folder to CD (TdlgCDArchive in the program); true when it changed.
  using CDArchiver = std::function<bool(qint64 pathID)>;

  explicit TdlgSourceFolders(TdmCatalogData& catalog, QWidget* parent = nullptr);
  void setFolderChooser(TFolderChooser chooser) { mChooseFolder = std::move(chooser); }
  void setTextPrompt(TextPrompt prompt) { mAskText = std::move(prompt); }
  void setDriveNamePrompt(DriveNamePrompt prompt) { mAskDriveName = std::move(prompt); }
  void setRelocatePrompt(RelocatePrompt prompt) { mAskRelocation = std::move(prompt); }
  void setKeywordEditor(KeywordEditor editor) { mEditKeywords = std::move(editor); }
  void setCDArchiver(CDArchiver archiver) { mArchive = std::move(archiver); }
  // "&Add..": opens the add-files wizard.
  void setAddFolders(std::function<void()> add) {
    mAddFolders = std::move(add);
    updateButtons();
  }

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
  // "Information..": the folder, its drive and volume, and how many files it holds.
  QString information();
  bool editDefaultKeywords();
  bool archiveToCD();

public slots:
  // Reads the folder records again, keeping the selection.
  void reload();

private:
  qint64 selectedPathID() const;
  QString selectedFolder() const;
  void updateButtons();
  // "Relocate Source Folders": the new place and whether sub-folders follow.
  Relocation askRelocation(const QString& folder);

  TdmCatalogData& mCatalog;
  TFolderChooser mChooseFolder = chooseFolderWithDialog;
  TextPrompt mAskText;
  DriveNamePrompt mAskDriveName;
  RelocatePrompt mAskRelocation;
  KeywordEditor mEditKeywords;
  CDArchiver mArchive;
  std::function<void()> mAddFolders;
  QTreeWidget* mList = nullptr;
  QLabel* mTotals = nullptr;
  QLineEdit* mWildcard = nullptr;
  QPushButton* mRename = nullptr;
  QPushButton* mRelocate = nullptr;
  QPushButton* mRemove = nullptr;
  QPushButton* mDriveName = nullptr;
  QPushButton* mClear = nullptr;
  QPushButton* mInformation = nullptr;
  QPushButton* mKeywords = nullptr;
  QPushButton* mAdd = nullptr;
  QPushButton* mArchiveButton = nullptr;
};
