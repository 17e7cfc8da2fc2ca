#pragma once

#include <QDialog>

class QButtonGroup;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QTreeView;
class TPrompter;

// The Move/Copy dialog: where the selected files go, whether they are moved
// or copied, and what happens to their catalog entries. The destination is
// typed, picked in the folder tree (tab "Folders") or among the favourite and
// recent folders (tab "Quick Links", where a double-click also presses OK).
// Below the tree: "New Folder" (made in the destination), "Refresh" (the
// tree read again) and "Go to.." (a typed folder shown and chosen).
class TdlgMove final : public QDialog {
  Q_OBJECT
 public:
  struct TSetup {
    bool move = true;
    int count = 1;
    QString singleName;           // the file's name when count is 1
    bool singleInCatalog = true;  // with one file: the entry group only then
    QString startFolder;          // the last destination
    QStringList quickLinks;       // favourite and recent folders
    int moveAction = 1;           // the stored reference action of each mode
    int copyAction = 0;
    bool foldersFirst = true;  // "ShowDirectoryBrowserInMove"
  };
  TdlgMove(TPrompter& prompter, const TSetup& setup, QWidget* parent = nullptr);

  QString destination() const;
  bool move() const;
  // The chosen reference action of the chosen mode.
  int refAction() const;

  void accept() override;

 private:
  void setMode(bool move);
  void newFolder();
  void refreshFolders();
  void goToFolder();
  // Selects folder in the tree and scrolls to it.
  void showFolder(const QString& folder);

  TPrompter& mPrompter;
  TSetup mSetup;
  QLabel* mHeading = nullptr;
  QRadioButton* mMove = nullptr;
  QRadioButton* mCopy = nullptr;
  QLineEdit* mDestination = nullptr;
  QTabWidget* mTabs = nullptr;
  QFileSystemModel* mFolderModel = nullptr;
  QTreeView* mFolders = nullptr;
  QString mShownFolder;  // chosen in the tree, or to be once it is read
  QListWidget* mLinks = nullptr;
  QGroupBox* mReference = nullptr;
  QButtonGroup* mActions = nullptr;
  QList<QRadioButton*> mActionButtons;
};
