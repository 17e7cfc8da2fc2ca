#pragma once

#include "TSearchResultModel.h"
#include "app/TGridLayout.h"
#include "catalog/TKeywordTreeModel.h"
#include "search/TCatalogSearch.h"
#include "search/TSearchPanelState.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;
class TCatalogListModel;
class TFileListView;
class TFormatRegistry;
class TKeywordTreeView;
class TPrompter;
class TdlgDBFilter;
class TdmCatalogData;

// The Database tab: the display-mode and search-method choices, the keyword
// trees (search and exclusion), the text search, the filter and the result
// list. A search runs on a worker thread with its own read connection; the
// window only ever sets the cancel flag.
class TSearchPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBusy = -2;
  static constexpr int kDone = -1;

  TSearchPanel(TdmCatalogData& catalog, TPrompter& prompter, const TFormatRegistry& formats,
               QWidget* parent = nullptr);
  ~TSearchPanel() override;

  // Settings that shape the panel.
  struct TOptions {
    bool simpleUser = false;
    bool dbSearchOnly = false;
    bool hideAssignedInstantly = false;
    bool beepOnAction = false;
    bool debug = false;  // "/debug": the engine's message comes first
    int recordCache = 999999;  // catalog lists read in portions of this many files
    bool confirmDBLoad = false;  // asks before every catalog file is read at once
    // The catalog list's sort: a column key, and the direction (none: FileID order).
    QString sortColumn;
    std::optional<bool> sortAscending;
  };
  void setOptions(const TOptions& options);
  const TOptions& options() const { return mOptions; }
  int searchMethod() const;
  void setSearchMethod(int method);

  // Reads the keyword trees afresh from the catalog (after keyword changes);
  // nothing to do while they show a model shared with the Keywords window,
  // whose owner rebuilds it.
  void refreshKeywords();
  // Shows the keywords of a model kept elsewhere (the "All Keywords" one).
  void shareKeywordModel(TKeywordTreeModel& model);
  // Another catalog is open: the last search belonged to the one before.
  void catalogOpened();
  // Fills the file-type list; index is the remembered CurrentFilter.
  void createFilter(int index);
  int currentFilter() const;
  // The type filter's drop-down (each entry's code as its item data), and
  // choosing one of its entries as the user does.
  QComboBox* typeFilter() const { return mFileFilter; }
  void chooseTypeFilter(int index);
  // The chosen type filter's code (TFileTypeFilter::Code or a VKLFileType).
  int currentTypeCode() const;

  // Runs the search the panel describes (also Enter in the text box and a
  // double-click on a keyword).
  void btnSearchClick();
  // Stops a running search: a dialog comes up, the tab changes.
  void cancel() { mCancel.store(true); }
  bool busy() const { return mBusy; }
  // The list the panel shows for the current mode, filtered again.
  void reloadList();
  // Shows the list of a mode ("Display All DB Files" from the menu).
  void showMode(TSearchQuery::DBMode mode);
  TSearchQuery::DBMode mode() const;
  // The panel's states after a change of either drop-down.
  void cmbSearchMethodChange();

  const TSearchResultModel& results() const { return mModel; }
  TKeywordTreeView* searchTree() const { return mSearchTree; }
  TKeywordTreeView* excludeTree() const { return mNotTree; }
  // The file list: search results, or a catalog list read in portions.
  // resultList() is its detail grid ("grdSearch"), fileList() the whole view.
  QTableView* resultList() const { return mList; }
  TFileListView* fileList() const { return mView; }
  // The grid's columns in the "Grid" settings: "DatabaseGrid" + the catalog
  // list's column key, "SearchGrid" + the search results' key. The layout
  // of the list not shown is kept for its return (before: as last read).
  QList<TGridLayout::Column> gridColumns(const QList<TGridLayout::Column>& before) const;
  void applyGridColumns(const QList<TGridLayout::Column>& columns);
  // Where pictures the catalog does not keep are asked for (the window's
  // thumbnail loader); answers come back through setThumbnail, keyed by the
  // file's full name. Unset: only the catalog's thumbnails are shown.
  void setThumbnailRequester(TListThumbnails::TRequester requester) {
    mThumbRequester = std::move(requester);
  }
  void setThumbnail(const QString& key, const QImage& image);
  // A file's picture changed: its cells ask for it again.
  void refreshThumbnail(const QString& key);
  // Pictures asked for and not answered are asked again (the loader dropped them).
  void retryThumbnails();
  // The header title above the list ("hdrDatabase").
  QLabel* header() const { return mHeader; }
  // Search controls above, result list below.
  QSplitter* modeSplitter() const { return mModeSplitter; }
  // The catalog file of a row of the list shown (-1: none); those of the
  // selected rows, in list order; that of the current row.
  qint64 fileIDAt(int row) const;
  QList<qint64> selectedFileIDs() const;
  qint64 currentFileID() const;

 signals:
  // Percent done of a running search; kBusy: running, amount unknown;
  // kDone hides the gauge.
  void progress(int percent);
  void searchFinished();
  // The user chose another entry of the type filter.
  void typeFilterChosen();
  // Brackets the filter dialog (the window's dialog bookkeeping).
  void dialogShown(bool shown);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void run(const TSearchQuery& query);
  void finish(const TStatus& status, QList<TSearchRow> rows, bool scored);
  TSearchQuery currentQuery() const;
  QList<qint64> selectedIds(const TKeywordTreeView* tree) const;
  void showFilterDialog();
  void setSubPanelsEnabled(bool on);
  void showCatalogList(TSearchQuery::DBMode mode, bool switched);
  // The unassigned list's snapshot taken (rebuild: the live flags first
  // recomputed from the links), then the list read again.
  void refreshUnassigned(bool rebuild);
  void setListModel(QAbstractItemModel* model);
  // The grid names of a list model's columns (empty: not a list of the panel).
  QStringList gridColumnNames(const QAbstractItemModel* model) const;
  // Goes back to the row the mode's list was left at, else to the first.
  void setShownMode(int mode);
  void restorePosition(TSearchQuery::DBMode mode);
  // A click on a column header: the catalog list sorts through the
  // catalog, the search results in memory.
  void sortList(int column, Qt::SortOrder order);
  void sortCatalogList(int column, Qt::SortOrder order);
  void sortResults(int column, Qt::SortOrder order);
  // The thumbnails of a list model follow the presentation shown.
  void prepareThumbnails(TListThumbnails& thumbs);
  void requestThumbnail(const TThumbSubject& subject);
  void showRow(int row);

  TdmCatalogData& mCatalog;
  TPrompter& mPrompter;
  const TFormatRegistry& mFormats;
  TOptions mOptions;
  TSearchResultModel mModel;
  TCatalogListModel* mCatalogList = nullptr;  // the list of the modes that read the catalog itself
  // One remembered file per mode (FileID; -1: none), and the mode shown.
  std::array<qint64, 3> mPositions{-1, -1, -1};
  int mShownMode = -1;
  std::atomic_bool mCancel{false};
  bool mBusy = false;
  bool mSearchRun = false;  // a search ran since the catalog opened
  TSearchQuery mLastSearch;
  TdlgDBFilter* mFilterDialog = nullptr;
  TListThumbnails::TRequester mThumbRequester;
  int mThumbMemory = TListThumbnails::kMinMemory;
  // The sort of the search results (-1: the search's order), kept for the next search.
  int mResultsSortColumn = -1;
  Qt::SortOrder mResultsSortOrder = Qt::AscendingOrder;
  QList<TFileTypeFilter::Entry> mTypeEntries;
  QList<TGridLayout::Column> mGridColumns;  // both lists' layouts, the shown one as last applied

  QComboBox* mDBMode;
  QComboBox* mMethod;
  QLabel* mMethodLabel;
  QWidget* mTrees;
  TKeywordTreeModel mOwnKeywords;
  TKeywordTreeModel* mKeywords = &mOwnKeywords;
  TKeywordTreeView* mSearchTree;
  QWidget* mNotPanel;
  TKeywordTreeView* mNotTree;
  QPushButton* mShowNot;
  QWidget* mTextControls;
  QComboBox* mField;
  QLineEdit* mText;
  QCheckBox* mMatchCase;
  QPushButton* mSearch;
  QPushButton* mClear;
  QPushButton* mFilter;
  QPushButton* mHideAssigned = nullptr;       // "Hide Newly Assigned Files"
  QPushButton* mRebuildUnassigned = nullptr;  // "Rebuild Unassigned Files List"
  QComboBox* mFileFilter;
  TFileListView* mView;
  QTableView* mList;  // the view's detail grid
  QLabel* mHeader;
  QSplitter* mModeSplitter;
  QLabel* mCount;
};
