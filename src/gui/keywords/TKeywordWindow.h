#pragma once

#include "app/TKeywordCommands.h"
#include "catalog/TKeywordTreeModel.h"
#include "fileops/TFileDrag.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractItemView;
class QLabel;
class QMenu;
class QPushButton;
class TKeywordTreeView;
class TdlgEditKeywords;
class TdmCatalogData;

// The "Keywords" tool window: "Keywords of File" with "Add" and "Remove"
// above "All Keywords". It also owns the keyword commands of the main window
// (its actions), the keyword pop-up menu, the "Add Keyword" submenus, the
// "Edit Keywords", "Create New Keyword" and "Add Keywords" dialogs, and the
// dropping of keywords onto file lists. Every command goes through
// TKeywordCommands; the trees are rebuilt by refresh(), which the window's
// idle messages call when the catalog said the keywords changed.
class TKeywordWindow final : public QWidget {
  Q_OBJECT
public:
  struct THooks {
    // The files the commands act on: the selection of the file list shown.
    std::function<QList<TFileRecord>()> selectedFiles;
    // Whether that list has any file selected (cheap: no catalog look-ups).
    std::function<bool()> haveSelectedFiles;
    // The file whose keywords "Keywords of File" shows (-1: none).
    std::function<qint64()> currentFileID;
    // Bracket every dialog (the main window's dialog bookkeeping).
    std::function<void()> beginDialog;
    std::function<void()> endDialog;
    // "Use dialog to add keywords in right-click menu".
    std::function<bool()> useKeywordPicker;
    std::function<void(bool)> setUseKeywordPicker;
  };

  TKeywordWindow(TdmCatalogData& catalog, THooks hooks, QWidget* parent = nullptr);
  ~TKeywordWindow() override;

  TKeywordTreeView* allKeywords() const { return mAllTree; }
  TKeywordTreeView* fileKeywords() const { return mFileTree; }
  TKeywordTreeModel& allKeywordsModel() { return mAllModel; }
  // Menu commands, by their object names (actNewKeyword, actEditKeywords, ...).
  QList<QAction*> commands() const { return mCommands; }
  QMenu* popupMenu() const { return mPopup; }
  // The tree the pop-up menu and the commands act on.
  TKeywordTreeView* popupTree() const;
  TdlgEditKeywords* editor() const;

  // Rebuilds the trees and menus; with currentFileOnly only "Keywords of File".
  void refresh(bool currentFileOnly);
  // Lets a file list take keywords dropped on it; filesAt gives the files of
  // a drop at a point of the list's viewport. "Keywords of File" follows the
  // list's selection; call again after the list got a new model.
  void acceptKeywordDrops(QAbstractItemView* list, std::function<QList<TFileRecord>(const QPoint&)> filesAt);
  // Puts "Add Keyword" (submenu, or "Add Keyword..." with the picker) into
  // another pop-up menu, before that item; it acts on the selected files.
  void addKeywordItems(QMenu* popup, QAction* before);
  // Gives a keyword tree shown elsewhere (the search trees) the pop-up menu
  // and the dropping of keywords.
  void addTree(TKeywordTreeView* tree) { connectTree(tree); }
  // Opens the pop-up menu of a tree at a point of its viewport.
  void showPopup(TKeywordTreeView* tree, const QPoint& at);
  // Prepares the pop-up menu's items for a tree (what opening it does).
  void preparePopup(TKeywordTreeView* tree);

  // The commands, as the actions and buttons run them.
  void addSelectedKeywords(TKeywordTreeView* tree);
  void removeSelectedKeywords(TKeywordTreeView* tree);
  void newKeyword();
  void newGroup();
  void renameKeyword();
  void deleteKeyword();
  void mergeKeyword();
  void editKeywords();
  void setGroupKeywords(bool on);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QAction* command(const QString& name, const QString& text, const QKeySequence& shortcut = {});
  void connectTree(TKeywordTreeView* tree);
  void treeDropped(TKeywordTreeView* from, TKeywordTreeView* to, const TKeywordPicks& picks,
                   const std::optional<TKeywordTreeModel::TPick>& at);
  void filesDroppedOnKeyword(TKeywordTreeView* to, const QList<TDraggedFile>& dropped,
                             const TKeywordTreeModel::TPick& at);
  void filesDropped(const TKeywordPicks& picks, TKeywordTreeView* from, QList<TFileRecord> files);
  void rebuildAddMenus();
  void updateFileTreeState();
  void pickAndAddKeywords();
  TKeywordTree editorTree();
  // Runs a command with the dialog bracket around it.
  void inDialog(const std::function<void()>& run);

  TdmCatalogData& mCatalog;
  THooks mHooks;
  TKeywordCommands mKeywordCommands;
  TKeywordTreeModel mAllModel;
  TKeywordTreeModel mFileModel;
  TKeywordTreeModel mEditorModel;
  TKeywordTreeView* mAllTree;
  TKeywordTreeView* mFileTree;
  QLabel* mFileCaption;
  QPushButton* mAdd;
  QPushButton* mRemove;
  QPointer<TKeywordTreeView> mPopupTree;
  QPointer<TdlgEditKeywords> mEditor;
  QString mLastInserted;
  QList<QAction*> mCommands;
  QAction* mNewKeyword;
  QAction* mNewGroup;
  QAction* mRename;
  QAction* mDelete;
  QAction* mRemoveAction;
  QAction* mEditKeywords;
  QAction* mGroupKeywords;
  QAction* mMerge;
  QAction* mAddSelected;
  QAction* mAddPicker;
  QMenu* mAddMenu;
  QMenu* mPopup;
  QList<QMenu*> mAddMenus;      // every "Add Keyword" submenu (the trees' and the file list's)
  QList<QAction*> mAddPickers;  // and every "Add Keyword..."
  QHash<QObject*, std::function<QList<TFileRecord>(const QPoint&)>> mFileLists;  // by viewport
  QHash<QObject*, QMetaObject::Connection> mListViews;  // each list's selection follower
};
