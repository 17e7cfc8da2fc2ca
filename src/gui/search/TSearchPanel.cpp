/*
 * Implements the database search panel: search controls and keyword trees above a splitter, and a
 * file list below. The list shows either in-memory search results (mModel) or a catalog list model
 * (mCatalogList) read from the database in portions. The mode combo drives the flow. Changing it
 * saves the leaving list's current file, re-evaluates which controls show through
 * searchPanelState, and calls reloadList(), which loads a catalog list, refreshes the unassigned
 * files or reruns the last search. Searches run on a QThread that shares only a cancel flag and a
 * result holder with the panel, and finish() handles the outcome on the GUI thread. mBusy blocks
 * new loads while one runs, and mPositions remembers one file per mode.
 */
#include "TSearchPanel.h"

#include "TIcons.h"
#include "TdlgDBFilter.h"
#include "catalog/TCatalogKeywords.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "filelist/TFileListView.h"
#include "formats/TFormatRegistry.h"
#include "formats/VKLType.h"
#include "keywords/TKeywordTreeView.h"
#include "search/TCatalogListModel.h"
#include "search/TUnassignedFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TKeywordTreeView* keywordTree(TKeywordTreeKind kind, const QString& name, QWidget* parent) {
  auto* tree = new TKeywordTreeView(kind, parent);
  tree->setObjectName(name);
  return tree;
}

}  // namespace

TSearchPanel::TSearchPanel(TdmCatalogData& catalog, TPrompter& prompter, const TFormatRegistry& formats,
                           QWidget* parent)
    : QWidget(parent), mCatalog(catalog), mPrompter(prompter), mFormats(formats), mModel(this) {
  setObjectName(QStringLiteral("pnlSearch"));
  // The search controls above, the result list below, the height between
  // them the user's to choose.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  mModeSplitter = new QSplitter(Qt::Vertical, this);
  mModeSplitter->setObjectName(QStringLiteral("splDatabaseMode"));
  mModeSplitter->setChildrenCollapsible(false);
  outer->addWidget(mModeSplitter);
  // The splitter's first pane holds the controls and its second holds the list. The stretch factor
  // set further down lets the list take any extra height.
  auto* modeArea = new QWidget(mModeSplitter);
  auto* layout = new QVBoxLayout(modeArea);
  layout->setContentsMargins(0, 0, 0, 0);

  mDBMode = new QComboBox(this);
  mDBMode->setObjectName(QStringLiteral("cmbDBMode"));
  mDBMode->addItems({tr("Display All DB Files"), tr("Database Search"), tr("No Keywords")});
  // The code casts this index to TSearchQuery::DBMode and back throughout, with "Database Search"
  // at index 1, so the item order must follow the enum.
  mDBMode->setCurrentIndex(1);
  layout->addWidget(mDBMode);

  auto* methodRow = new QHBoxLayout;
  mMethodLabel = new QLabel(tr("Search method:"), this);
  mMethod = new QComboBox(this);
  mMethod->setObjectName(QStringLiteral("cmbSearchMethod"));
  mMethod->addItems({tr("Any Keywords"), tr("All Keywords"), tr("Text Search on Database")});
  mMethodLabel->setBuddy(mMethod);
  methodRow->addWidget(mMethodLabel);
  methodRow->addWidget(mMethod, 1);
  layout->addLayout(methodRow);

  // The text search.
  mTextControls = new QWidget(this);
  auto* textLayout = new QVBoxLayout(mTextControls);
  textLayout->setContentsMargins(0, 0, 0, 0);
  mField = new QComboBox(mTextControls);
  mField->setObjectName(QStringLiteral("cmbSearchField"));
  mField->addItems({tr("Filename"), tr("Description"), tr("Custom Fields"), tr("File Content")});
  mText = new QLineEdit(mTextControls);
  mText->setObjectName(QStringLiteral("edtSearchText"));
  mText->setPlaceholderText(tr("Text to search for"));
  mMatchCase = new QCheckBox(tr("Match Case"), mTextControls);
  mMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
  textLayout->addWidget(mField);
  textLayout->addWidget(mText);
  textLayout->addWidget(mMatchCase);
  layout->addWidget(mTextControls);

  // The keyword trees.
  mTrees = new QWidget(this);
  auto* treesLayout = new QVBoxLayout(mTrees);
  treesLayout->setContentsMargins(0, 0, 0, 0);
  auto* treeSplitter = new QSplitter(Qt::Vertical, mTrees);
  mSearchTree = keywordTree(TKeywordTreeKind::Search, QStringLiteral("dbgSearch"), treeSplitter);
  mSearchTree->setKeywordModel(mKeywords);
  mNotPanel = new QWidget(treeSplitter);
  mNotPanel->setObjectName(QStringLiteral("pnlNotSearch"));
  auto* notLayout = new QVBoxLayout(mNotPanel);
  notLayout->setContentsMargins(0, 0, 0, 0);
  notLayout->addWidget(new QLabel(tr("Exclude Files with Keywords:"), mNotPanel));
  mNotTree = keywordTree(TKeywordTreeKind::NotSearch, QStringLiteral("dbgNOTSearch"), mNotPanel);
  mNotTree->setKeywordModel(mKeywords);
  notLayout->addWidget(mNotTree);
  // Hidden until "Exclude" is toggled on, through the connection further down.
  mNotPanel->hide();
  treesLayout->addWidget(treeSplitter);
  layout->addWidget(mTrees, 1);

  auto* buttons = new QHBoxLayout;
  mSearch = new QPushButton(tr("&Search"), this);
  mSearch->setObjectName(QStringLiteral("btnSearch"));
  mClear = new QPushButton(tr("Clear"), this);
  mClear->setObjectName(QStringLiteral("btnClearSearch"));
  mShowNot = new QPushButton(tr("Exclude"), this);
  mShowNot->setObjectName(QStringLiteral("btnShowNOT"));
  mShowNot->setCheckable(true);
  mShowNot->setToolTip(tr("Exclude files with chosen keywords"));
  mFilter = new QPushButton(tr("Filter"), this);
  mFilter->setObjectName(QStringLiteral("btnDBFilter"));
  for (QPushButton* button : {mSearch, mClear, mShowNot, mFilter}) buttons->addWidget(button);
  layout->addLayout(buttons);
  auto* unassigned = new QHBoxLayout;
  mHideAssigned = new QPushButton(tr("Hide Newly Assigned Files"), this);
  mHideAssigned->setObjectName(QStringLiteral("btnUpdateUnassigned"));
  mRebuildUnassigned = new QPushButton(tr("Rebuild Unassigned Files List"), this);
  mRebuildUnassigned->setObjectName(QStringLiteral("btnRebuildUnassigned"));
  unassigned->addWidget(mHideAssigned);
  unassigned->addWidget(mRebuildUnassigned);
  layout->addLayout(unassigned);
  // "Hide" updates the unassigned snapshot; "Rebuild" makes the list anew. Both then show the
  // unassigned files.
  connect(mHideAssigned, &QPushButton::clicked, this, [this] { refreshUnassigned(false); });
  connect(mRebuildUnassigned, &QPushButton::clicked, this, [this] { refreshUnassigned(true); });

  // The result list under its header.
  auto* listArea = new QWidget(mModeSplitter);
  auto* listLayout = new QVBoxLayout(listArea);
  listLayout->setContentsMargins(0, 0, 0, 0);
  mHeader = new QLabel(listArea);
  mHeader->setObjectName(QStringLiteral("hdrDatabase"));
  listLayout->addWidget(mHeader);
  auto* listRow = new QHBoxLayout;
  mFileFilter = new QComboBox(this);
  mFileFilter->setObjectName(QStringLiteral("cmbFileFilter"));
  mCount = new QLabel(this);
  mCount->setObjectName(QStringLiteral("lblSearchCount"));
  listRow->addWidget(mFileFilter, 1);
  listRow->addWidget(mCount);
  listLayout->addLayout(listRow);
  mView = new TFileListView(this);
  mView->setObjectName(QStringLiteral("flvSearch"));
  mView->setViewNames(QStringLiteral("grdSearch"), QStringLiteral("lvSearchThumbs"));
  // Selection, sorting and column layout go through the grid even while thumbnails are shown.
  mList = mView->grid();
  listLayout->addWidget(mView, 1);
  mModeSplitter->setStretchFactor(1, 1);
  prepareThumbnails(mModel.thumbnails());
  setListModel(&mModel);
  // The catalog list is sorted by the catalog itself (it may not all be read):
  // a header click asks the model, which may refuse. The search results
  // sort in memory.
  mList->horizontalHeader()->setSortIndicatorShown(true);
  // Column −1: no column shows as sorted until a list reports its own sort.
  mList->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  connect(mList->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &TSearchPanel::sortList);
  connect(mView, &TFileListView::presentationChanged, this, [this] {
    prepareThumbnails(mModel.thumbnails());
    if (mCatalogList) prepareThumbnails(mCatalogList->thumbnails());
  });
  connect(mView, &TFileListView::visibleCellsChanged, this, [this](int cells) {
    // A screen above and below the one shown stay in memory too.
    mThumbMemory = 3 * cells;
    mModel.thumbnails().setMemory(mThumbMemory);
    if (mCatalogList) mCatalogList->thumbnails().setMemory(mThumbMemory);
  });

  connect(mMethod, &QComboBox::currentIndexChanged, this, &TSearchPanel::cmbSearchMethodChange);
  connect(mDBMode, &QComboBox::currentIndexChanged, this, [this] {
    // The list being left keeps its place for the next time.
    if (mShownMode >= 0) mPositions[static_cast<size_t>(mShownMode)] = currentFileID();
    cmbSearchMethodChange();
    reloadList();
  });
  connect(mSearch, &QPushButton::clicked, this, &TSearchPanel::btnSearchClick);
  connect(mText, &QLineEdit::returnPressed, this, &TSearchPanel::btnSearchClick);
  mText->installEventFilter(this);
  connect(mClear, &QPushButton::clicked, this, [this] {
    mText->clear();
    mSearchTree->clearSelection();
    mNotTree->clearSelection();
  });
  connect(mShowNot, &QPushButton::toggled, mNotPanel, &QWidget::setVisible);
  connect(mFilter, &QPushButton::clicked, this, &TSearchPanel::showFilterDialog);
  connect(mFileFilter, &QComboBox::activated, this, &TSearchPanel::reloadList);
  connect(mFileFilter, &QComboBox::activated, this, &TSearchPanel::typeFilterChosen);
  for (TKeywordTreeView* tree : {mSearchTree, mNotTree})
    connect(tree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
      // Double-clicking a keyword runs a search; double-clicking a group does not.
      if (const TKeywordNode* node = mKeywords->node(index); node && !node->isGroup) btnSearchClick();
    });
  cmbSearchMethodChange();
}

TSearchPanel::~TSearchPanel() {
  // Cancelling raises the flag that the worker polls, so wait() returns once the worker notices
  // it. A thread that has already finished but is not yet deleted returns at once.
  cancel();
  // A worker still running holds nothing of the panel but the flag: wait for it.
  for (QThread* thread : findChildren<QThread*>()) thread->wait();
}

bool TSearchPanel::eventFilter(QObject* watched, QEvent* event) {
  // Going back to the search text stops the search still running.
  if (watched == mText && event->type() == QEvent::FocusIn) cancel();
  return QWidget::eventFilter(watched, event);
}

void TSearchPanel::setOptions(const TOptions& options) {
  mOptions = options;
  cmbSearchMethodChange();
}

int TSearchPanel::searchMethod() const {
  return mMethod->currentIndex();
}
void TSearchPanel::setSearchMethod(int method) {
  // A stored method outside the combo's range is ignored, and the current method stays.
  if (method >= 0 && method < mMethod->count()) mMethod->setCurrentIndex(method);
}

// Maps the two combos and the options through searchPanelState() onto the widgets. The state can
// move the mode combo itself, and that move emits currentIndexChanged and reloads the list. Search
// stays disabled while a search runs.
void TSearchPanel::cmbSearchMethodChange() {
  TSearchPanelInput input;
  input.method = mMethod->currentIndex();
  input.dbMode = mDBMode->currentIndex();
  input.simpleUser = mOptions.simpleUser;
  input.dbSearchOnly = mOptions.dbSearchOnly;
  input.hideAssignedInstantly = mOptions.hideAssignedInstantly;
  const TSearchPanelState state = searchPanelState(input);
  if (mDBMode->currentIndex() != state.dbMode) mDBMode->setCurrentIndex(state.dbMode);
  mDBMode->setEnabled(state.dbModeEnabled);
  mHideAssigned->setVisible(state.hideAssignedVisible);
  mHideAssigned->setEnabled(state.hideAssignedEnabled);
  mRebuildUnassigned->setVisible(state.rebuildUnassignedVisible);
  mTrees->setVisible(state.treesVisible);
  mTextControls->setVisible(state.textControlsVisible);
  mSearch->setVisible(state.searchButtonsVisible);
  mClear->setVisible(state.searchButtonsVisible);
  mSearch->setEnabled(state.searchButtonsEnabled && !mBusy);
  mClear->setEnabled(state.searchButtonsEnabled);
  mShowNot->setVisible(state.showNotVisible);
  mShowNot->setEnabled(state.showNotEnabled);
  // Unchecking also hides the not-panel through the toggled connection, so a hidden Exclude can
  // never leave excluded keywords in a query.
  if (!state.showNotVisible && mShowNot->isChecked()) mShowNot->setChecked(false);
  for (QWidget* w : std::initializer_list<QWidget*>{mMethod, mMethodLabel, mSearchTree, mNotPanel})
    w->setEnabled(state.methodEnabled);
  // The field combo is given its first entry if it somehow has none.
  if (mField->currentIndex() < 0) mField->setCurrentIndex(0);
}

void TSearchPanel::refreshKeywords() {
  // Only the panel's own model is refilled here; a shared model set by shareKeywordModel() is left
  // untouched.
  if (mKeywords != &mOwnKeywords) return;
  const bool useGroups = mCatalog.active() && mCatalog.dbRecord().useGroups;
  TCatalogKeywords keywords(mCatalog);
  // An inactive catalog gives an empty tree.
  mOwnKeywords.setTree(mCatalog.active() ? keywords.keywordTree(keywords.keywords(), useGroups) : TKeywordTree{},
                       useGroups);
}

// Points both trees at an outside model and empties the panel's own model. From then on,
// refreshKeywords() returns early.
void TSearchPanel::shareKeywordModel(TKeywordTreeModel& model) {
  mKeywords = &model;
  mSearchTree->setKeywordModel(&model);
  mNotTree->setKeywordModel(&model);
  mOwnKeywords.setTree({}, false);
}

// The IDs selected in a tree, groups taking all their keywords.
QList<qint64> TSearchPanel::selectedIds(const TKeywordTreeView* tree) const {
  // A pick matches on both ID and group flag, so a group and a keyword with the same ID are told
  // apart.
  const TKeywordPicks picks = tree->picks();
  return TCatalogSearch::generateKeywordList(mKeywords->tree(), [&](const TKeywordNode& node) {
    return picks.contains(TKeywordTreeModel::TPick{node.id, node.isGroup});
  });
}

// A newly opened catalog forgets the last search and every saved position. mShownMode −1 makes the
// next reload count as a switch, which may prompt or refresh the unassigned files.
void TSearchPanel::catalogOpened() {
  mSearchRun = false;
  mPositions.fill(-1);
  setShownMode(-1);
  mLastSearch = {};
  refreshKeywords();
  reloadList();
}

void TSearchPanel::createFilter(int index) {
  // Only file types with registered extensions get an entry.
  mTypeEntries = TFileTypeFilter::createFilter([this](int code) {
    return !mFormats.GetFormatRecordbyVKLType(FileTypeToVKLType(code)).extensions.isEmpty();
  });
  mFileFilter->clear();
  for (const auto& entry : mTypeEntries) mFileFilter->addItem(entry.caption, entry.code);
  // An out-of-range index, such as one saved for a different list of types, falls back to the
  // first entry.
  mFileFilter->setCurrentIndex(index >= 0 && index < mFileFilter->count() ? index : 0);
}

void TSearchPanel::chooseTypeFilter(int index) {
  // Does the same as a user choosing the type, including the signal, but ignores an out-of-range
  // index.
  if (index < 0 || index >= mFileFilter->count()) return;
  mFileFilter->setCurrentIndex(index);
  reloadList();
  emit typeFilterChosen();
}

int TSearchPanel::currentFilter() const {
  return mFileFilter->currentIndex();
}

int TSearchPanel::currentTypeCode() const {
  const int index = mFileFilter->currentIndex();
  // No selection, or an index past the entries, counts as all files.
  return index >= 0 && index < mTypeEntries.size() ? mTypeEntries[index].code : TFileTypeFilter::kAllFiles;
}

TSearchQuery TSearchPanel::currentQuery() const {
  TSearchQuery query;
  query.dbMode = static_cast<TSearchQuery::DBMode>(mDBMode->currentIndex());
  query.method = static_cast<TSearchQuery::Method>(mMethod->currentIndex());
  query.keywords = selectedIds(mSearchTree);
  // Excluded keywords apply only while the Exclude panel is open.
  if (mShowNot->isChecked()) query.excluded = selectedIds(mNotTree);
  query.field = static_cast<TSearchQuery::Field>(mField->currentIndex());
  query.text = mText->text();
  query.matchCase = mMatchCase->isChecked();
  return query;
}

void TSearchPanel::btnSearchClick() {
  // Ignored during a running search or without an active catalog. An invalid query is reported and
  // not run.
  if (mBusy || !mCatalog.active()) return;
  TSearchQuery query = currentQuery();
  query.dbMode = TSearchQuery::DBMode::Search;
  if (const TStatus status = TCatalogSearch::checkQuery(query); !status) {
    mPrompter.information(status.message());
    return;
  }
  mLastSearch = query;
  mSearchRun = true;
  // A new search starts at its first file.
  mPositions[static_cast<size_t>(TSearchQuery::DBMode::Search)] = -1;
  // Switching to "Database Search" shows the last search, which is this one.
  if (mDBMode->currentIndex() != 1)
    mDBMode->setCurrentIndex(1);
  else
    run(query);
}

TSearchQuery::DBMode TSearchPanel::mode() const {
  return static_cast<TSearchQuery::DBMode>(mDBMode->currentIndex());
}

void TSearchPanel::showMode(TSearchQuery::DBMode mode) {
  // Setting the index the combo already has emits no change, so the list must be reloaded
  // explicitly.
  if (mDBMode->currentIndex() == static_cast<int>(mode))
    reloadList();
  else
    mDBMode->setCurrentIndex(static_cast<int>(mode));
}

namespace {

QStringList catalogGridNames() {
  QStringList names;
  for (int column = 0; column < TCatalogListModel::ColumnCount; ++column)
    names << QStringLiteral("DatabaseGrid") + TCatalogListModel::columnKey(column);
  return names;
}

QStringList resultGridNames() {
  static const char* const keys[TSearchResultModel::kColumnCount] = {"Filename", "Score", "FileSize",
                                                                      "FileDate", "Path",  "Description"};
  QStringList names;
  // The array's position gives each result column its index in gridColumns().
  for (const char* key : keys) names << QStringLiteral("SearchGrid") + QLatin1String(key);
  return names;
}

}  // namespace

QStringList TSearchPanel::gridColumnNames(const QAbstractItemModel* model) const {
  // Unknown models get no names, so no layout is applied to them.
  if (model == &mModel) return resultGridNames();
  if (qobject_cast<const TCatalogListModel*>(model)) return catalogGridNames();
  return {};
}

// Builds one layout holding every catalog column and every result column once. Each column takes
// the layout kept in memory first, then the one passed in (for example, read from settings), and
// otherwise a default at its own index with width 0. For example, with both inputs empty, every
// column comes out at its own index with width 0.
QList<TGridLayout::Column> TSearchPanel::gridColumns(const QList<TGridLayout::Column>& before) const {
  const auto named = [](const QList<TGridLayout::Column>& columns, const QString& name) {
    return std::find_if(columns.begin(), columns.end(),
                        [&](const TGridLayout::Column& c) { return c.name == name; });
  };
  QList<TGridLayout::Column> layout;
  for (const QStringList& names : {catalogGridNames(), resultGridNames()}) {
    for (int column = 0; column < names.size(); ++column) {
      if (const auto kept = named(mGridColumns, names[column]); kept != mGridColumns.end()) {
        layout.append(*kept);
      } else if (const auto read = named(before, names[column]); read != before.end()) {
        layout.append(*read);
      } else {
        // Never shown nor read: the column's own place, the width the grid gives it.
        TGridLayout::Column made;
        made.name = names[column];
        made.index = column;
        made.width = 0;
        layout.append(made);
      }
    }
  }
  // The list shown as the grid has it now.
  for (const TGridLayout::Column& shown : mView->columnLayout(gridColumnNames(mList->model()), layout))
    *std::find_if(layout.begin(), layout.end(),
                  [&](const TGridLayout::Column& c) { return c.name == shown.name; }) = shown;
  return layout;
}

void TSearchPanel::applyGridColumns(const QList<TGridLayout::Column>& columns) {
  mGridColumns = columns;
  mView->applyColumnLayout(gridColumnNames(mList->model()), mGridColumns);
}

void TSearchPanel::setListModel(QAbstractItemModel* model) {
  // Setting the same model again would only recapture the layout, so it is skipped.
  if (mList->model() == model) return;
  // The leaving list's layout is kept for its return; a new grid header
  // would otherwise start every column at its default.
  mGridColumns = gridColumns(mGridColumns);
  mView->setModel(model);
  mView->applyColumnLayout(gridColumnNames(model), mGridColumns);
  {
    // The header shows the sort of the list it heads.
    const QSignalBlocker blocker(mList->horizontalHeader());
    if (model == &mModel)
      mList->horizontalHeader()->setSortIndicator(mModel.sortColumn(), mModel.sortOrder());
    else if (model == mCatalogList && mCatalogList)
      mList->horizontalHeader()->setSortIndicator(mCatalogList->sortColumn(), mCatalogList->sortOrder());
  }
}

qint64 TSearchPanel::fileIDAt(int row) const {
  if (mList->model() == mCatalogList && mCatalogList) return mCatalogList->fileIDAt(row);
  // −1 for a row outside the results.
  return row >= 0 && row < mModel.rows().size() ? mModel.rows().at(row).FileID : -1;
}

qint64 TSearchPanel::currentFileID() const {
  const QModelIndex current = mList->currentIndex();
  return current.isValid() ? fileIDAt(current.row()) : -1;
}

QList<qint64> TSearchPanel::selectedFileIDs() const {
  const QList<int> rows = mView->selectedRows();
  QList<qint64> ids;
  for (const int row : std::as_const(rows)) ids << fileIDAt(row);
  return ids;
}

void TSearchPanel::setShownMode(int mode) {
  mShownMode = mode;
  // While the unassigned files are shown, a keyword assignment takes a file
  // off the list at once when "HideAssignedInstantly" says so.
  mCatalog.setUnassignedViewInstant(mode == static_cast<int>(TSearchQuery::DBMode::NoKeywords));
}

void TSearchPanel::restorePosition(TSearchQuery::DBMode mode) {
  setShownMode(static_cast<int>(mode));
  const qint64 wanted = mPositions[static_cast<size_t>(mode)];
  int row = -1;
  // Only positive IDs are looked for, so −1 means no saved position. For the catalog list,
  // fetchUntil() may read further portions until the file appears.
  if (wanted > 0) {
    if (mList->model() == mCatalogList && mCatalogList) {
      row = mCatalogList->fetchUntil(wanted);
    } else {
      for (qsizetype i = 0; i < mModel.rows().size() && row < 0; ++i)
        if (mModel.rows().at(i).FileID == wanted) row = static_cast<int>(i);
    }
  }
  // Otherwise the first row is used. An empty list is left with no selection.
  if (row < 0 && mList->model()->rowCount() > 0) row = 0;
  if (row < 0) return;
  showRow(row);
}

void TSearchPanel::showRow(int row) {
  mList->selectRow(row);
  // The row is scrolled to the centre in whichever view, grid or thumbnails, is current.
  mView->currentView()->scrollTo(mList->model()->index(row, 0), QAbstractItemView::PositionAtCenter);
}

void TSearchPanel::sortList(int column, Qt::SortOrder order) {
  if (mList->model() == &mModel)
    sortResults(column, order);
  else
    sortCatalogList(column, order);
}

void TSearchPanel::sortResults(int column, Qt::SortOrder order) {
  // Remembered, so the next results come sorted the same way in finish().
  mResultsSortColumn = column;
  mResultsSortOrder = order;
  const qint64 current = currentFileID();
  mModel.sort(column, order);
  // The current file is kept in view after the rows move.
  for (qsizetype row = 0; row < mModel.rows().size(); ++row)
    if (mModel.rows().at(row).FileID == current) {
      mView->currentView()->scrollTo(mModel.index(int(row), 0));
      break;
    }
}

void TSearchPanel::sortCatalogList(int column, Qt::SortOrder order) {
  if (!mCatalogList || mList->model() != mCatalogList) return;
  const qint64 current = currentFileID();
  // The model may refuse the column (it then beeps through sortRefused). The header is reset to
  // the model's actual sort, with signals blocked so that no sort is triggered again.
  mCatalogList->sort(column, order);
  {
    // A refused column leaves the list and its header as they were.
    const QSignalBlocker blocker(mList->horizontalHeader());
    mList->horizontalHeader()->setSortIndicator(mCatalogList->sortColumn(), mCatalogList->sortOrder());
  }
  const bool sorted = mCatalogList->sortColumn() >= 0;
  // These options are what collectSettings() saves. An unsorted list stores an empty key and no
  // order.
  mOptions.sortColumn = sorted ? TCatalogListModel::columnKey(mCatalogList->sortColumn()) : QString();
  mOptions.sortAscending = sorted ? std::optional<bool>(mCatalogList->sortOrder() == Qt::AscendingOrder) : std::nullopt;
  const int row = mCatalogList->rowOfFileID(current);
  // If the current file is not found in the resorted list, the first row is shown. An empty list
  // shows nothing.
  if (row >= 0 || mCatalogList->rowCount() > 0) showRow(std::max(row, 0));
}

// Runs for each thumbnail store when it is created and again on every change of presentation.
void TSearchPanel::prepareThumbnails(TListThumbnails& thumbs) {
  const int presentation = mView->presentation();
  thumbs.setEdge(TFileListView::thumbnailEdge(presentation));
  // The plain filename presentation shows type icons instead of pictures.
  thumbs.setTypeIcons(presentation == TFileListView::Filenames);
  thumbs.setMemory(mThumbMemory);
  thumbs.setRequester([this](const TThumbSubject& subject) { requestThumbnail(subject); });
  thumbs.setFileIcons([](const QString& fullName, bool failed) {
    return failed ? TIcons::get(QStringLiteral("image-missing")) : TIcons::fileType(fullName);
  });
  // The cells draw again with the pictures of the presentation.
  mView->currentView()->viewport()->update();
}

void TSearchPanel::requestThumbnail(const TThumbSubject& subject) {
  TFileListView::answerThumbnail(&mCatalog, subject, mView->presentation(), mThumbRequester,
                                 [this](const QString& key, const QImage& image) { setThumbnail(key, image); });
}

void TSearchPanel::setThumbnail(const QString& key, const QImage& image) {
  // Either list may show the file, so both stores get the picture.
  mModel.thumbnails().setThumbnail(key, image);
  if (mCatalogList) mCatalogList->thumbnails().setThumbnail(key, image);
}

void TSearchPanel::refreshThumbnail(const QString& key) {
  mModel.thumbnails().refresh(key);
  if (mCatalogList) mCatalogList->thumbnails().refresh(key);
}

void TSearchPanel::retryThumbnails() {
  mModel.thumbnails().retryPending();
  if (mCatalogList) mCatalogList->thumbnails().retryPending();
}

void TSearchPanel::showCatalogList(TSearchQuery::DBMode mode, bool switched) {
  // Everything at once is asked for first, when the user wants to be asked.
  if (switched && mode == TSearchQuery::DBMode::AllFiles && mOptions.confirmDBLoad &&
      mOptions.recordCache >= TCatalogListModel::kLoadAll &&
      mPrompter.confirm(tr("Do you want to load all your DB records?")) != TModalResult::Yes) {
    // Declining shows an empty results list but marks the mode as shown.
    mModel.setRows({}, false);
    setListModel(&mModel);
    mCount->clear();
    setShownMode(static_cast<int>(mode));
    return;
  }
  TSearchQuery query;
  query.dbMode = mode;
  query.filter = mFilterDialog ? mFilterDialog->applied() : TDBFilter{};
  const int type = mFileFilter->currentIndex();
  query.typeFilter.code =
      type >= 0 && type < mTypeEntries.size() ? mTypeEntries[type].code : TFileTypeFilter::kAllFiles;
  // The simplified interface ignores the type combo and lists all supported types.
  if (mOptions.simpleUser) query.typeFilter.code = TFileTypeFilter::kAllSupported;
  QStringList where;
  QVariantList values;
  // Conditions are joined with AND and their values bound separately.
  TCatalogSearch::appendListConditions(query, where, values);
  // The list is read from where the last portion ended when the view
  // scrolls to its end.
  auto* list = new TCatalogListModel(mCatalog.db(), mOptions.recordCache, this);
  list->setWildcard(TCatalogSearch(mCatalog).source().wildcard);
  prepareThumbnails(list->thumbnails());
  connect(list, &TCatalogListModel::sortRefused, this, [] { QApplication::beep(); });
  TStatus status = list->setQuery(where.join(QStringLiteral(" AND ")), values);
  // The remembered sort, where this list can follow it.
  const int sortColumn = TCatalogListModel::columnOfKey(mOptions.sortColumn);
  // The remembered sort is applied only when its key names a column, an order was stored, and this
  // list can sort by that column. Sorting can fail, so the status is read again.
  if (status && sortColumn >= 0 && mOptions.sortAscending && list->canSortBy(sortColumn)) {
    list->sort(sortColumn, *mOptions.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    status = list->status();
  }
  TCatalogListModel* old = mCatalogList;
  mCatalogList = list;
  setListModel(list);
  if (old) old->deleteLater();
  {
    const QSignalBlocker blocker(mList->horizontalHeader());
    mList->horizontalHeader()->setSortIndicatorShown(true);
    // The header shows the new list's real sort, with the blocker stopping it from sorting the
    // list again.
    mList->horizontalHeader()->setSortIndicator(list->sortColumn(), list->sortOrder());
  }
  mView->setWithheldColumns(
      {TCatalogListModel::FileID, TCatalogListModel::StorageMethod, TCatalogListModel::VKLFileType});
  // On failure the new, possibly empty list stays shown, without a count or a restored position.
  if (!status) {
    if (mOptions.debug) mPrompter.warning(status.message());
    mPrompter.warning(tr("An error was encountered performing your search!"));
    return;
  }
  // "so far" while more portions can still be read.
  mCount->setText(list->canFetchMore() ? tr("%n file(s) so far", nullptr, list->rowCount())
                                       : tr("%n file(s)", nullptr, list->rowCount()));
  restorePosition(mode);
}

void TSearchPanel::refreshUnassigned(bool rebuild) {
  if (mBusy || !mCatalog.active()) return;
  // switched is taken before anything changes, so the confirmation and restore logic in
  // showCatalogList() see the mode as it was.
  const bool switched = mShownMode != static_cast<int>(TSearchQuery::DBMode::NoKeywords);
  TUnassignedFiles unassigned(mCatalog);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TStatus status = rebuild ? unassigned.rebuild() : unassigned.updateSnapshot();
  QApplication::restoreOverrideCursor();
  // A read-only catalog shows the list as it was last taken.
  if (!status && status.code() != TStatus::Code::ReadOnly) mPrompter.warning(status.message());
  if (!status && rebuild && status.code() == TStatus::Code::ReadOnly) mPrompter.information(status.message());
  showCatalogList(TSearchQuery::DBMode::NoKeywords, switched);
}

void TSearchPanel::reloadList() {
  if (mBusy || !mCatalog.active()) return;
  const auto mode = static_cast<TSearchQuery::DBMode>(mDBMode->currentIndex());
  const bool switched = mShownMode != static_cast<int>(mode);
  // Entering "No Keywords" first refreshes the unassigned snapshot; a reload within that mode only
  // reads the list again.
  if (mode == TSearchQuery::DBMode::NoKeywords && switched) {
    refreshUnassigned(false);
    return;
  }
  if (mode != TSearchQuery::DBMode::Search) {
    showCatalogList(mode, switched);
    return;
  }
  // Before any search, the results list is simply empty.
  if (!mSearchRun) {
    mModel.setRows({}, false);
    setListModel(&mModel);
    mCount->clear();
    setShownMode(static_cast<int>(mode));
    return;
  }
  // mode is Search here, so this is always the last search.
  TSearchQuery query = mode == TSearchQuery::DBMode::Search ? mLastSearch : TSearchQuery{};
  query.dbMode = mode;
  run(query);
}

// The filter and file type are read at run time, so rerunning the last search uses the current
// filter. Only "Any Keywords" with keywords gives scores.
void TSearchPanel::run(const TSearchQuery& base) {
  TSearchQuery query = base;
  query.filter = mFilterDialog ? mFilterDialog->applied() : TDBFilter{};
  const int type = mFileFilter->currentIndex();
  query.typeFilter.code =
      type >= 0 && type < mTypeEntries.size() ? mTypeEntries[type].code : TFileTypeFilter::kAllFiles;
  if (mOptions.simpleUser) query.typeFilter.code = TFileTypeFilter::kAllSupported;
  const bool scored = query.dbMode == TSearchQuery::DBMode::Search &&
                      query.method == TSearchQuery::Method::AnyKeywords && !query.keywords.isEmpty();

  // mBusy and the disabled sub-panels stop a second search or reload until finish().
  mBusy = true;
  mCancel.store(false);
  setSubPanelsEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TSearchSource source = TCatalogSearch(mCatalog).source();
  // The worker gets copies of the source and the query and never touches widgets. The shared
  // holder carries the status and rows to the finished handler. Progress reaches the GUI thread
  // through a queued call.
  auto result = std::make_shared<std::pair<TStatus, QList<TSearchRow>>>();
  QThread* worker = QThread::create([this, source, query, result] {
    TSearchControl control;
    control.cancel = &mCancel;
    control.progress = [this](int percent) {
      QMetaObject::invokeMethod(
          this, [this, percent] { emit progress(percent); }, Qt::QueuedConnection);
    };
    result->first = TCatalogSearch::run(source, query, result->second, control);
  });
  worker->setParent(this);
  // The QThread object lives on the GUI thread, so this handler runs there after the worker has
  // ended.
  connect(worker, &QThread::finished, this, [this, worker, result, scored] {
    worker->deleteLater();
    finish(result->first, std::move(result->second), scored);
  });
  // kBusy goes out before start, so the gauge shows a running search even when no percentage
  // follows.
  emit progress(kBusy);
  worker->start();
}

void TSearchPanel::finish(const TStatus& status, QList<TSearchRow> rows, bool scored) {
  // Always restores the cursor and controls. A cancelled search ends silently and leaves the
  // previous list in place.
  QApplication::restoreOverrideCursor();
  mBusy = false;
  setSubPanelsEnabled(true);
  emit progress(kDone);
  if (status) {
    mModel.setRows(std::move(rows), scored);
    // The sort chosen for the last results goes on for these.
    if (mResultsSortColumn >= 0) mModel.sort(mResultsSortColumn, mResultsSortOrder);
    setListModel(&mModel);
    {
      const QSignalBlocker blocker(mList->horizontalHeader());
      mList->horizontalHeader()->setSortIndicator(mModel.sortColumn(), mModel.sortOrder());
    }
    // The score column is withheld unless these results carry scores.
    mView->setWithheldColumns(scored ? QList<int>{} : QList<int>{TSearchResultModel::kScore});
    mList->resizeColumnsToContents();
    mCount->setText(tr("%n file(s)", nullptr, int(mModel.rows().size())));
    if (!mModel.rows().isEmpty()) mView->currentView()->setFocus();
    // Restores the saved position for search results; btnSearchClick() resets it for a new search,
    // so such a search starts at its first file.
    restorePosition(TSearchQuery::DBMode::Search);
    if (mOptions.beepOnAction) QApplication::beep();
  } else if (status.code() != TStatus::Code::Cancelled) {
    if (mOptions.debug) mPrompter.warning(status.message());
    mPrompter.warning(tr("An error was encountered performing your search!"));
  }
  // Emitted for success, failure and cancellation alike.
  emit searchFinished();
}

void TSearchPanel::setSubPanelsEnabled(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{mTrees, mTextControls, mSearch, mClear, mShowNot, mFilter,
                                                    mDBMode, mMethod, mFileFilter})
    w->setEnabled(on);
  // Turning everything back on would override the per-mode enabling, so the state is applied
  // again.
  if (on) cmbSearchMethodChange();
}

void TSearchPanel::showFilterDialog() {
  // The dialog is made once and kept, so its filter persists. A running search is cancelled first,
  // and the list reloads after the dialog closes, whether it was accepted or not.
  if (!mFilterDialog) mFilterDialog = new TdlgDBFilter(mPrompter, this);
  cancel();
  emit dialogShown(true);
  mFilterDialog->exec();
  emit dialogShown(false);
  reloadList();
}
