#include "TSearchPanel.h"

#include "TdlgDBFilter.h"
#include "catalog/TCatalogKeywords.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "formats/TFormatRegistry.h"
#include "formats/VKLType.h"
#include "keywords/TKeywordTreeView.h"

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
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  mDBMode = new QComboBox(this);
  mDBMode->setObjectName(QStringLiteral("cmbDBMode"));
  mDBMode->addItems({tr("Display All DB Files"), tr("Database Search"), tr("No Keywords")});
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

  // The result list.
  auto* listRow = new QHBoxLayout;
  mFileFilter = new QComboBox(this);
  mFileFilter->setObjectName(QStringLiteral("cmbFileFilter"));
  mCount = new QLabel(this);
  mCount->setObjectName(QStringLiteral("lblSearchCount"));
  listRow->addWidget(mFileFilter, 1);
  listRow->addWidget(mCount);
  layout->addLayout(listRow);
  mList = new QTableView(this);
  mList->setObjectName(QStringLiteral("grdSearch"));
  mList->setModel(&mModel);
  mList->setSelectionBehavior(QAbstractItemView::SelectRows);
  mList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  mList->verticalHeader()->hide();
  mList->verticalHeader()->setDefaultSectionSize(mList->fontMetrics().height() + 6);
  mList->horizontalHeader()->setStretchLastSection(true);
  mList->setWordWrap(false);
  layout->addWidget(mList, 2);

  connect(mMethod, &QComboBox::currentIndexChanged, this, &TSearchPanel::cmbSearchMethodChange);
  connect(mDBMode, &QComboBox::currentIndexChanged, this, [this] {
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
  for (TKeywordTreeView* tree : {mSearchTree, mNotTree})
    connect(tree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
      if (const TKeywordNode* node = mKeywords->node(index); node && !node->isGroup) btnSearchClick();
    });
  connect(mList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& index) {
            if (index.isValid()) emit fileChosen(mModel.rows().value(index.row()).fullName());
          });
  cmbSearchMethodChange();
}

TSearchPanel::~TSearchPanel() {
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
  if (method >= 0 && method < mMethod->count()) mMethod->setCurrentIndex(method);
}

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
  mTrees->setVisible(state.treesVisible);
  mTextControls->setVisible(state.textControlsVisible);
  mSearch->setVisible(state.searchButtonsVisible);
  mClear->setVisible(state.searchButtonsVisible);
  mSearch->setEnabled(state.searchButtonsEnabled && !mBusy);
  mClear->setEnabled(state.searchButtonsEnabled);
  mShowNot->setVisible(state.showNotVisible);
  mShowNot->setEnabled(state.showNotEnabled);
  if (!state.showNotVisible && mShowNot->isChecked()) mShowNot->setChecked(false);
  for (QWidget* w : std::initializer_list<QWidget*>{mMethod, mMethodLabel, mSearchTree, mNotPanel})
    w->setEnabled(state.methodEnabled);
  if (mField->currentIndex() < 0) mField->setCurrentIndex(0);
}

void TSearchPanel::refreshKeywords() {
  if (mKeywords != &mOwnKeywords) return;
  const bool useGroups = mCatalog.active() && mCatalog.dbRecord().useGroups;
  TCatalogKeywords keywords(mCatalog);
  mOwnKeywords.setTree(mCatalog.active() ? keywords.keywordTree(keywords.keywords(), useGroups) : TKeywordTree{},
                       useGroups);
}

void TSearchPanel::shareKeywordModel(TKeywordTreeModel& model) {
  mKeywords = &model;
  mSearchTree->setKeywordModel(&model);
  mNotTree->setKeywordModel(&model);
  mOwnKeywords.setTree({}, false);
}

// The IDs selected in a tree, groups taking all their keywords.
QList<qint64> TSearchPanel::selectedIds(const TKeywordTreeView* tree) const {
  const TKeywordPicks picks = tree->picks();
  return TCatalogSearch::generateKeywordList(mKeywords->tree(), [&](const TKeywordNode& node) {
    return picks.contains(TKeywordTreeModel::TPick{node.id, node.isGroup});
  });
}

void TSearchPanel::catalogOpened() {
  mSearchRun = false;
  mLastSearch = {};
  refreshKeywords();
  reloadList();
}

void TSearchPanel::createFilter(int index) {
  mTypeEntries = TFileTypeFilter::createFilter([this](int code) {
    return !mFormats.GetFormatRecordbyVKLType(FileTypeToVKLType(code)).extensions.isEmpty();
  });
  mFileFilter->clear();
  for (const auto& entry : mTypeEntries) mFileFilter->addItem(entry.caption);
  mFileFilter->setCurrentIndex(index >= 0 && index < mFileFilter->count() ? index : 0);
}

int TSearchPanel::currentFilter() const {
  return mFileFilter->currentIndex();
}

TSearchQuery TSearchPanel::currentQuery() const {
  TSearchQuery query;
  query.dbMode = static_cast<TSearchQuery::DBMode>(mDBMode->currentIndex());
  query.method = static_cast<TSearchQuery::Method>(mMethod->currentIndex());
  query.keywords = selectedIds(mSearchTree);
  if (mShowNot->isChecked()) query.excluded = selectedIds(mNotTree);
  query.field = static_cast<TSearchQuery::Field>(mField->currentIndex());
  query.text = mText->text();
  query.matchCase = mMatchCase->isChecked();
  return query;
}

void TSearchPanel::btnSearchClick() {
  if (mBusy || !mCatalog.active()) return;
  TSearchQuery query = currentQuery();
  query.dbMode = TSearchQuery::DBMode::Search;
  if (const TStatus status = TCatalogSearch::checkQuery(query); !status) {
    mPrompter.information(status.message());
    return;
  }
  mLastSearch = query;
  mSearchRun = true;
  // Switching to "Database Search" shows the last search, which is this one.
  if (mDBMode->currentIndex() != 1)
    mDBMode->setCurrentIndex(1);
  else
    run(query);
}

void TSearchPanel::reloadList() {
  if (mBusy || !mCatalog.active()) return;
  const auto mode = static_cast<TSearchQuery::DBMode>(mDBMode->currentIndex());
  if (mode == TSearchQuery::DBMode::Search && !mSearchRun) {
    mModel.setRows({}, false);
    mCount->clear();
    return;
  }
  TSearchQuery query = mode == TSearchQuery::DBMode::Search ? mLastSearch : TSearchQuery{};
  query.dbMode = mode;
  run(query);
}

void TSearchPanel::run(const TSearchQuery& base) {
  TSearchQuery query = base;
  query.filter = mFilterDialog ? mFilterDialog->filter() : TDBFilter{};
  const int type = mFileFilter->currentIndex();
  query.typeFilter.code =
      type >= 0 && type < mTypeEntries.size() ? mTypeEntries[type].code : TFileTypeFilter::kAllFiles;
  if (mOptions.simpleUser) query.typeFilter.code = TFileTypeFilter::kAllSupported;
  const bool scored = query.dbMode == TSearchQuery::DBMode::Search &&
                      query.method == TSearchQuery::Method::AnyKeywords && !query.keywords.isEmpty();

  mBusy = true;
  mCancel.store(false);
  setSubPanelsEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TSearchSource source = TCatalogSearch(mCatalog).source();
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
  connect(worker, &QThread::finished, this, [this, worker, result, scored] {
    worker->deleteLater();
    finish(result->first, std::move(result->second), scored);
  });
  emit progress(kBusy);
  worker->start();
}

void TSearchPanel::finish(const TStatus& status, QList<TSearchRow> rows, bool scored) {
  QApplication::restoreOverrideCursor();
  mBusy = false;
  setSubPanelsEnabled(true);
  emit progress(kDone);
  if (status) {
    mModel.setRows(std::move(rows), scored);
    mList->setColumnHidden(TSearchResultModel::kScore, !scored);
    mList->resizeColumnsToContents();
    mCount->setText(tr("%n file(s)", nullptr, int(mModel.rows().size())));
    if (!mModel.rows().isEmpty()) {
      mList->setFocus();
      mList->selectRow(0);
    }
    if (mOptions.beepOnAction) QApplication::beep();
  } else if (status.code() != TStatus::Code::Cancelled) {
    if (mOptions.debug) mPrompter.warning(status.message());
    mPrompter.warning(tr("An error was encountered performing your search!"));
  }
  emit searchFinished();
}

void TSearchPanel::setSubPanelsEnabled(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{mTrees, mTextControls, mSearch, mClear, mShowNot, mFilter,
                                                    mDBMode, mMethod, mFileFilter})
    w->setEnabled(on);
  if (on) cmbSearchMethodChange();
}

void TSearchPanel::showFilterDialog() {
  if (!mFilterDialog) mFilterDialog = new TdlgDBFilter(mPrompter, this);
  cancel();
  emit dialogShown(true);
  mFilterDialog->exec();
  emit dialogShown(false);
  reloadList();
}
