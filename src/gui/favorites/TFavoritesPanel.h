#pragma once

#include "app/TGridLayout.h"
#include "favorites/TFavoritesLists.h"
#include "search/TListThumbnails.h"
#include "search/TWorkingList.h"

#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QSplitter;
class QTableView;
class QToolButton;
class TFileListView;
class TFormatRegistry;
class TPrompter;
class TWorkingTableModel;
class TdmCatalogData;
class TdmTempDB;

// The Favorites tab: the drop-down of favorites files, the shown list with
// its commands (promote, demote, remove, clear, update) and the "File.."
// menu (save, save as, open, merge, new, delete), and files dropped on the
// list. The lists' logic is TFavoritesLists; this is its window.
//
// GUI thread.
class TFavoritesPanel final : public QWidget {
  Q_OBJECT

public:
  // prompter gives the window's current prompter (tests replace it).
  TFavoritesPanel(TdmTempDB& temp, const TFormatRegistry& formats, std::function<TPrompter&()> prompter,
                  QWidget* parent = nullptr);
  ~TFavoritesPanel() override;

  // The favorites working list, for commands that change files on disk.
  TWorkingList& list() { return mList; }
  // The lists, asking through the window's current prompter.
  TFavoritesLists& lists();
  // The list's detail grid ("lstFavorites"), and the whole view.
  QTableView* view() const { return mView; }
  TFileListView* fileList() const { return mFileList; }
  TWorkingTableModel* model() const { return mModel; }
  // The grid's columns in the "Grid" settings ("FavoritesGrid" + the
  // column's key), and applying them (order, widths, shown columns).
  QList<TGridLayout::Column> gridColumns(const QList<TGridLayout::Column>& before) const;
  void applyGridColumns(const QList<TGridLayout::Column>& columns);
  // Where pictures the catalog does not keep are asked for (the window's
  // thumbnail loader); answers come back through setThumbnail, keyed by the
  // file's full name. Unset: only the catalog's thumbnails are shown.
  void setThumbnailRequester(TListThumbnails::TRequester requester) {
    mThumbRequester = std::move(requester);
  }
  void setThumbnail(const QString& key, const QImage& image);
  // Pictures asked for and not answered are asked again (the loader dropped them).
  void retryThumbnails();
  // The header title above the list ("hdrBookmarks").
  QLabel* header() const { return mHeader; }
  // The list's controls above, the list below.
  QSplitter* modeSplitter() const { return mModeSplitter; }

  void setCatalog(TdmCatalogData* catalog) {
    mCatalog = catalog;
    mLists.setCatalog(catalog);
  }
  void setOptions(const TFavoritesLists::TOptions& options, bool confirmDragDrop);

  // Start: the drop-down from its file and the current list read.
  void start();
  // Close: the save question (false: stay open) and the drop-down written.
  bool close();
  // Reads the list again; the entry with currentKey (or the first) stays current.
  void refresh(qint64 currentKey = -1);
  // A change made behind the panel's back (a file moved or renamed).
  void listChangedOutside();

  // "Add to Favorites": files appended, each once (a listed one beeps).
  // Stops at the first failure; returns how many were added.
  int addFiles(const QStringList& files);
  // Files dropped on the list, before the entry with that key (-1: at the
  // end); fromList: the drag began in this list.
  void dropFiles(const QStringList& files, qint64 beforeKey, bool fromList);
  void removeSelected();
  // Promote / Demote; with a type filter chosen, asks to show every file first.
  void promote(bool up);
  // The type filter shows these entries (the Database tab's), each code as
  // its item data; the window keeps the choice the same in both.
  QComboBox* typeFilter() const { return mTypeFilter; }
  void shareTypeFilter(QAbstractItemModel* entries);
  void clearAll();
  void updateList();
  void openFile();
  void mergeFile();
  void newFile();
  // The command "New Favorites File" (File, New) stands in the "File.."
  // pop-up too, in place of the pop-up's own entry.
  void shareNewFileCommand(QAction* command);
  void deleteFile();
  void saveFile();
  void saveFileAs();

  // Selected rows, rows, and the 1-based current row (0: none).
  int selectedCount() const;
  int rowCount() const;
  int currentPosition() const;
  // The title above the list and the name of the shown list for captions.
  QString headerTitle() const;
  QString shownName() const;
  bool shownIsDefault() const;
  // The file of the list shown; "" for a new list not saved yet.
  QString shownFile() const;
  // Saves the list shown when it has unsaved changes.
  void saveShownChanges();
  // Reads the list shown again from its file (another editor changed it).
  void reloadShown();

signals:
  // The selection or the list changed: status line and buttons follow.
  void stateChanged();
  // Another list is shown: caption and title follow.
  void listSwitched();
  // The user chose a type filter entry (its index).
  void typeFilterChosen(int index);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void fillDropDown();
  void updateButtons();
  void afterSwitch();
  QString chooseFavoritesFile(const QString& title);
  bool confirmDrop(const QStringList& files);
  void prepareThumbnails();
  void requestThumbnail(const TThumbSubject& subject);
  void showRow(int row);

  TWorkingList mList;
  std::function<TPrompter&()> mPrompter;
  TFavoritesLists mLists;
  bool mConfirmDragDrop = true;
  bool mFilling = false;
  TWorkingTableModel* mModel = nullptr;
  TdmCatalogData* mCatalog = nullptr;
  QLabel* mHeader = nullptr;
  QSplitter* mModeSplitter = nullptr;
  QComboBox* mFiles = nullptr;
  QComboBox* mTypeFilter = nullptr;
  TFileListView* mFileList = nullptr;
  QTableView* mView = nullptr;  // the list's detail grid
  TListThumbnails::TRequester mThumbRequester;
  QToolButton* mFileMenu = nullptr;
  QToolButton* mUp = nullptr;
  QToolButton* mDown = nullptr;
  QToolButton* mRemove = nullptr;
  QToolButton* mClear = nullptr;
  QToolButton* mUpdate = nullptr;
  QAction* mNewFile = nullptr;
  QAction* mDeleteFile = nullptr;
};
