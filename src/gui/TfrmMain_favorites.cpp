// The Favorites tab and the display modes' texts: the caption, the selection
// status line, "Add to Favorites" and "Remove Favorite", the favorites list
// following moves and renames, and its save question at close.
#include "TfrmMain.h"

#include "TIcons.h"
#include "catalog/TdmCatalogData.h"
#include "favorites/TFavoritesFile.h"
#include "favorites/TFavoritesPanel.h"
#include "platform/TAppFolders.h"
#include "search/TSearchPanel.h"
#include "search/TdlgSearch.h"
#include "search/TWorkingTableModel.h"
#include "search/TFolderHistory.h"
#include "search/TModeTexts.h"
#include "search/TdmTempDB.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// The panel goes into the page widget the Favorites tab already has. The panel is given the
// prompter through a function, so a prompter set later with setPrompter is the one it asks with.
void TfrmMain::buildFavoritesTab() {
  QWidget* page = mTabs->widget(kTabFavorites);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  mFavorites = new TFavoritesPanel(*mTempDB, mFormats, [this]() -> TPrompter& { return *mPrompter; }, page);
  layout->addWidget(mFavorites);
  connect(mFavorites, &TFavoritesPanel::stateChanged, this, &TfrmMain::updateSelectionStatus);
  connect(mFavorites, &TFavoritesPanel::listSwitched, this, &TfrmMain::updateCaption);

  // The selection status line is a permanent widget, so temporary status-bar messages do not cover
  // it.
  mSelectionStatus = new QLabel(this);
  mSelectionStatus->setObjectName(QStringLiteral("lblSelection"));
  statusBar()->addPermanentWidget(mSelectionStatus);
  // A tab the user picks brings its mode's usage tip.
  connect(mTabs, &QTabWidget::tabBarClicked, this, [this](int tab) { mTabPickedByUser = tab != mTabs->currentIndex(); });
  connect(mTabs, &QTabWidget::currentChanged, this, [this](int tab) {
    // The mode area keeps the height it had on each tab.
    if (mModeHeightsReady && mShownTab >= 0 && mShownTab != tab) rememberModeHeight(mShownTab);
    mShownTab = tab;
    if (mModeHeightsReady) restoreModeHeight(tab);
    updateCaption();
    if (std::exchange(mTabPickedByUser, false)) requestModeNote();
  });
}

void TfrmMain::buildFavoritesCommands(QMenu* menu) {
  QAction* add = menu->addAction(TIcons::get(QStringLiteral("bookmark-new")), tr("Add to Favorites"), this, [this] {
    // Adding to Favorites while the Favorites tab itself is shown only beeps.
    if (mTabs->currentIndex() == kTabFavorites) {
      QApplication::beep();
      return;
    }
    beginDialogDisplay();
    // A file kept inside the catalog is listed by its FileID and name.
    mFavorites->addFiles(mTabs->currentIndex() == kTabDatabase ? selectedCatalogFiles(true) : selectedFiles());
    endDialogDisplay();
  });
  add->setObjectName(QStringLiteral("actBookmark"));
  add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  add->setStatusTip(tr("Add the selected file(s) to your current Favorites list"));
  QAction* remove = menu->addAction(tr("Remove Favorite"), this, [this] {
    beginDialogDisplay();
    mFavorites->removeSelected();
    endDialogDisplay();
  });
  // Alt+F stays the File menu's mnemonic.
  remove->setObjectName(QStringLiteral("actRemoveBookmark"));
  menu->addSeparator();
  QAction* find = menu->addAction(TIcons::get(QStringLiteral("edit-find")), tr("Find File..."), this, [this] {
    findFileDialog()->show();
    findFileDialog()->raise();
  });
  find->setObjectName(QStringLiteral("actFindFile"));
  QAction* next = menu->addAction(tr("Find Next..."), this, [this] {
    // Find Next does not create the Find File window. If the window was never opened, or it has
    // nothing to continue with, Find Next only beeps.
    if (!mFindFile || !mFindFile->canFindNext()) {
      QApplication::beep();
      return;
    }
    mFindFile->findNext();
  });
  next->setObjectName(QStringLiteral("actFindNext"));
  next->setShortcut(QKeySequence::FindNext);
  menu->addSeparator();
}

TdlgSearch* TfrmMain::findFileDialog() {
  // The dialog is made on first use, with the window as its parent. The prompter is applied again
  // on every call, so one swapped in after creation also reaches the dialog.
  if (!mFindFile) {
    mFindFile = new TdlgSearch(mCatalog, *mPrompter, this);
    mFindFile->onHit = [this](const QString& file) {
      // A hit switches to the Folders tab and has its list locate the file there.
      mTabs->setCurrentIndex(kTabFolders);
      mFoldersPage->listCommands().locateFile(file);
    };
    mFindFile->onBusy = [this](bool busy) {
      // The dialog stays usable ("Cancel Find") while the window waits.
      centralWidget()->setEnabled(!busy);
      menuBar()->setEnabled(!busy);
    };
  }
  mFindFile->setPrompter(*mPrompter);
  return mFindFile;
}

void TfrmMain::startFavorites() {
  // The Database tab's caption names its list: search results or all files.
  if (auto* dbMode = mSearchPanel ? mSearchPanel->findChild<QComboBox*>(QStringLiteral("cmbDBMode")) : nullptr)
    connect(dbMode, &QComboBox::currentIndexChanged, this, &TfrmMain::updateCaption);
  mFavorites->setCatalog(mCatalog);
  mFavorites->setOptions({mSettings.confirmBookmarkSaves, mSettings.alwaysSaveDefaultBookmarkFile},
                         mSettings.confirmDragDrop);
  // The favorites folder is made sure to exist before the panel starts.
  TAppFolders::ensure(TFavoritesFile::folder());
  mFavorites->start();
}

bool TfrmMain::closeFavorites() {
  // close() reports whether closing may go on. It is bracketed as a dialog because it can ask
  // whether to save the list.
  beginDialogDisplay();
  const bool closing = mFavorites->close();
  endDialogDisplay();
  return closing;
}

TModeTexts::TPlace TfrmMain::modePlace() const {
  TModeTexts::TPlace place;
  // The mode numbers are: 1 for search results, 2 for all catalog files, 4 for Favorites, and 3
  // for the Folders tab or any other index. requestModeNote uses the same numbers.
  switch (mTabs->currentIndex()) {
    case kTabDatabase:
      place.mode = mSearchPanel && mSearchPanel->mode() == TSearchQuery::DBMode::Search ? 1 : 2;
      break;
    case kTabFavorites: place.mode = 4; break;
    default: place.mode = 3; break;
  }
  // The catalog's name and folder are filled in only while a catalog is active. updateCaption
  // relies on the name staying empty otherwise.
  if (mCatalog && mCatalog->active()) {
    place.catalogName = mCatalog->dbRecord().name;
    place.catalogFolder = QDir::toNativeSeparators(mCatalog->dbRecord().directory);
  }
  place.folder = mFoldersPage->currentDirectory();
  // An empty folder stays empty, and any other folder is given in its portable form.
  place.shownFolder =
      !place.folder.isEmpty() ? mFoldersPage->folderHistory().toPortable(place.folder) : place.folder;
  place.favoritesName = mFavorites->shownName();
  place.defaultFavorites = mFavorites->shownIsDefault();
  return place;
}

void TfrmMain::updateCaption() {
  const TModeTexts::TPlace place = modePlace();
  // Before a catalog is open the Database tab has nothing to name.
  const bool nothingShown = place.mode <= 2 && place.catalogName.isEmpty();
  setWindowTitle(nothingShown ? tr("Tallyframe Manager") : TModeTexts::caption(place));
  // Only the shown tab's list has a title; the others' are reset.
  const QString title = nothingShown ? QString() : TModeTexts::headerTitle(place);
  const int shown = mTabs->currentIndex();
  for (const int tab : {kTabDatabase, kTabFolders, kTabFavorites})
    if (QLabel* header = modeHeader(tab)) header->setText(tab == shown ? title : QString());
}

QLabel* TfrmMain::modeHeader(int tab) const {
  switch (tab) {
    case kTabDatabase: return mSearchPanel ? mSearchPanel->header() : nullptr;
    case kTabFolders:
      return mFoldersPage->header();
    case kTabFavorites: return mFavorites ? mFavorites->header() : nullptr;
    default: return nullptr;
  }
}

QSplitter* TfrmMain::modeSplitter(int tab) const {
  switch (tab) {
    case kTabDatabase: return mSearchPanel ? mSearchPanel->modeSplitter() : nullptr;
    case kTabFolders:
      return mFoldersPage->splitter();
    case kTabFavorites: return mFavorites ? mFavorites->modeSplitter() : nullptr;
    default: return nullptr;
  }
}

// These are pointers into mSettings, so rememberModeHeight writes straight into the settings. The
// Database tab keeps one height for both of its modes (mode1Height).
int* TfrmMain::modeHeight(int tab) {
  switch (tab) {
    case kTabDatabase: return &mSettings.mode1Height;
    case kTabFolders: return &mSettings.mode3Height;
    case kTabFavorites: return &mSettings.mode4Height;
    default: return nullptr;
  }
}

void TfrmMain::rememberModeHeight(int tab) {
  QSplitter* splitter = modeSplitter(tab);
  int* height = modeHeight(tab);
  if (!splitter || !height) return;
  // A splitter that was never laid out has no height to keep.
  if (const int shown = splitter->sizes().value(0); shown > 0) *height = shown;
}

void TfrmMain::restoreModeHeight(int tab) {
  QSplitter* splitter = modeSplitter(tab);
  const int* height = modeHeight(tab);
  // Nothing is restored for a missing splitter, a stored height of zero or less, fewer than two
  // panes, or a splitter with no total size.
  if (!splitter || !height || *height <= 0) return;
  QList<int> sizes = splitter->sizes();
  if (sizes.size() < 2) return;
  int total = 0;
  for (const int size : sizes) total += size;
  if (total <= 0) return;
  // The list keeps room of its own; further panes (quick move) keep theirs.
  const int others = total - sizes[0] - sizes[1];
  // Example: sizes 150, 350 and 100 give total 600 and others 100, so room is 500 minus
  // kMinModeListHeight. The lower bound min(kMinModeAreaHeight, room) never exceeds the upper
  // bound max(room, 0), which std::clamp requires. The list pane then gets 500 minus the clamped
  // mode height.
  const int room = total - others - kMinModeListHeight;
  sizes[0] = std::clamp(*height, std::min(kMinModeAreaHeight, room), std::max(room, 0));
  sizes[1] = total - others - sizes[0];
  splitter->setSizes(sizes);
}

void TfrmMain::startModeHeights() {
  // This enables height tracking and applies the current tab's stored height. Until it runs, tab
  // switches neither keep nor restore heights.
  mShownTab = mTabs->currentIndex();
  mModeHeightsReady = true;
  restoreModeHeight(mShownTab);
}

void TfrmMain::collectModeHeights() {
  // Only the shown tab needs collecting here. The other tabs' heights were kept when they were
  // left.
  if (mModeHeightsReady) rememberModeHeight(mTabs->currentIndex());
}

void TfrmMain::requestModeNote() {
  switch (modePlace().mode) {
    case 1: requestNote(kNoteSearchResults); break;
    case 2: requestNote(kNoteCatalogFiles); break;
    case 3: requestNote(kNoteFolderFiles); break;
    // Mode 4 and any other number bring the Favorites tip.
    default: requestNote(kNoteFavorites); break;
  }
}

QString TfrmMain::selectionDescription(bool selectedOnly) const {
  return TModeTexts::selectionDescription(modePlace(), selectedOnly);
}

QAbstractItemView* TfrmMain::shownFileList() const { return mContext.list(); }

void TfrmMain::updateSelectionStatus() {
  if (!mSelectionStatus) return;
  TModeTexts::TSelection s;
  s.total = mContext.rowCount();
  s.selected = mContext.selectedCount();
  // The position is 1-based. With no current row (-1) it becomes 0.
  s.position = mContext.currentRow() + 1;
  mSelectionStatus->setText(TModeTexts::statusLine(s));
}

// The favorites entries are compared in order by Path and Filename, before and after the
// operation. Any change in count, order or names tells the panel that its list changed from
// outside. For example, a move that changes one entry's Path triggers listChangedOutside.
void TfrmMain::followFavorites(const std::function<void()>& operation) {
  const QList<TWorkingEntry> before = mFavorites->list().entries();
  operation();
  const QList<TWorkingEntry> after = mFavorites->list().entries();
  bool same = before.size() == after.size();
  for (qsizetype i = 0; same && i < before.size(); ++i)
    same = before[i].Path == after[i].Path && before[i].Filename == after[i].Filename;
  if (!same) mFavorites->listChangedOutside();
}
