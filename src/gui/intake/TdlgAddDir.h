#pragma once

#include "intake/TAddDirProcess.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QFileSystemModel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeView;
class TFormatRegistry;
class TProgress;
class TdmCatalogData;

// "Add Files to DB Wizard": four pages that choose a folder, the file types,
// default keywords for the folders found, and then add their files.
//
// The work is TAddDirProcess's; this window only shows it. Source folders
// created on page 2 stay unless the user goes back from page 3 or cancels on
// pages 3 or 4. Editors the wizard opens (default keywords, supported
// formats) and the drive-name question are reached through hooks, so the
// wizard works on its own in tests. Created for one use; GUI thread only.
class TdlgAddDir : public QDialog {
  Q_OBJECT
public:
  enum Page { kFolderPage = 0, kTypesPage = 1, kKeywordsPage = 2, kFinishPage = 3 };

  // Opens the default-keyword editor for these PathIDs (focused one last).
  using KeywordEditor = std::function<void(const QList<qint64>& pathIDs, qint64 focused)>;
  // Asks for a drive's display name; false when cancelled.
  using DriveNamePrompt = std::function<bool(const QString& title, const QString& prompt, QString& name,
                                             bool& alwaysPrompt)>;

  TdlgAddDir(TdmCatalogData& catalog, const TFormatRegistry& formats, TProgress& progress,
             QWidget* parent = nullptr);
  ~TdlgAddDir() override;

  // A place the folder tree can start from: Home, the XDG picture, video and
  // music folders, mounted volumes and the whole computer, in that order.
  struct TPlace {
    QString folder;
    QString caption;
    QString icon;  // freedesktop icon name
  };
  static QList<TPlace> places();

  // Starts the tree at the innermost place holding the folder and selects it.
  void setStartFolder(const QString& folder);
  void setAddSubFolders(bool on);
  void setKeywordEditor(KeywordEditor editor) { mKeywordEditor = std::move(editor); }
  void setDriveNamePrompt(DriveNamePrompt prompt) { mDriveNamePrompt = std::move(prompt); }
  // Called by "Edit Formats.."; the check list is rebuilt afterwards.
  void setFormatEditor(std::function<void()> editor) { mFormatEditor = std::move(editor); }
  // Whether both editors were given (without them their buttons do nothing).
  bool hasEditors() const { return mKeywordEditor && mFormatEditor; }

  int page() const;
  QString selectedFolder() const;
  const TAddDirProcess& process() const { return mProcess; }
  const TScanReport& report() const { return mReport; }

  // The wizard's buttons and lists, for tests and keyboard users.
  QPushButton* nextButton() const { return mNext; }
  QPushButton* previousButton() const { return mPrevious; }
  QPushButton* finishButton() const { return mFinish; }
  QCheckBox* subFoldersBox() const { return mSubFolders; }
  QRadioButton* allFormatsButton() const { return mAllFormats; }
  QRadioButton* selectedFormatsButton() const { return mSelectedFormats; }
  QListWidget* formatList() const { return mFormatList; }
  QListWidget* folderList() const { return mFolderList; }
  QListWidget* placesList() const { return mPlaces; }
  QTreeView* folderTree() const { return mFolderTree; }


public slots:
  void nextClick();
  void previousClick();
  void finishClick();
  void editDefaultKeywordsClick();
  void skipSelectedFolderClick();
  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QWidget* buildFolderPage();
  QWidget* buildTypesPage();
  QWidget* buildKeywordsPage();
  QWidget* buildFinishPage();
  void fillFormatList();
  void fillFolderList();
  void showPage(int page);
  void updateButtons();
  bool leaveTypesPage();
  void editFormatsClick();

  TdmCatalogData& mCatalog;
  const TFormatRegistry& mFormats;
  TProgress& mProgress;
  TAddDirProcess mProcess;
  TScanReport mReport;
  QList<TAddDirProcess::FormatChoice> mChoices;
  KeywordEditor mKeywordEditor;
  DriveNamePrompt mDriveNamePrompt;
  std::function<void()> mFormatEditor;

  QStackedWidget* mPages = nullptr;
  QFileSystemModel* mFolderModel = nullptr;
  QTreeView* mFolderTree = nullptr;
  QListWidget* mPlaces = nullptr;
  bool mSettingStart = false;
  QString mStartFolder;
  QCheckBox* mSubFolders = nullptr;
  QRadioButton* mAllFormats = nullptr;
  QRadioButton* mSelectedFormats = nullptr;
  QListWidget* mFormatList = nullptr;
  QListWidget* mFolderList = nullptr;
  QPushButton* mPrevious = nullptr;
  QPushButton* mNext = nullptr;
  QPushButton* mFinish = nullptr;
  QPushButton* mCancel = nullptr;
};
