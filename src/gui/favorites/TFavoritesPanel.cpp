/*
 * The Favorites panel: a drop-down of favorites files, a "File.." menu to save, open, merge,
 * create and delete them, buttons to reorder, remove, clear and prune entries, and a file list
 * (grid or thumbnails) over the Mode4 working table. mList holds the entries and mLists manages
 * which file they belong to and whether it changed. Every edit to mList is followed by
 * recordChange() and a refresh() that keeps the current row where it can. Files can be dropped
 * onto either view; the event filter turns a drop into dropFiles().
 */
#include "TFavoritesPanel.h"

#include "TIcons.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "favorites/TFavoritesFile.h"
#include "filelist/TFileListView.h"
#include "fileops/TFileDrag.h"
#include "intake/TMountTable.h"
#include "platform/TVolumes.h"
#include "search/TFileTypeFilter.h"
#include "search/TWorkingTableModel.h"
#include "search/TdmTempDB.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

TFavoritesPanel::TFavoritesPanel(TdmTempDB& temp, const TFormatRegistry& formats, std::function<TPrompter&()> prompter,
                                 QWidget* parent)
    : QWidget(parent), mList(temp, TdmTempDB::Table::Mode4, formats), mPrompter(std::move(prompter)),
      mLists(mList, mPrompter(), TFavoritesFile::folder()) {
  setObjectName(QStringLiteral("pnlFavorites"));
  // mLists calls this when it needs a name. Overwrite confirmation is off in the file dialog, so
  // the question is left to mLists.
  mLists.setSaveDialog([this](const QString& proposed) {
    QString chosen = QFileDialog::getSaveFileName(
        this, tr("Please choose a filename for your Favorites File"), proposed,
        tr("Favorites File (*.bkmk)") + QStringLiteral(";;") + tr("Favorites File (*.bmk)"), nullptr,
        QFileDialog::DontConfirmOverwrite);
    return chosen;
  });

  // The list's controls above, the list under its header below.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(2, 2, 2, 2);
  // The splitter holds two areas: the controls (index 0) and the header with the list (index 1).
  // Stretch factor 1 on the second area gives it the extra height, and children cannot be
  // collapsed to nothing.
  mModeSplitter = new QSplitter(Qt::Vertical, this);
  mModeSplitter->setObjectName(QStringLiteral("splFavoritesMode"));
  mModeSplitter->setChildrenCollapsible(false);
  outer->addWidget(mModeSplitter);
  auto* modeArea = new QWidget(mModeSplitter);
  auto* layout = new QVBoxLayout(modeArea);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(tr("Favorites File"), this));
  mFiles = new QComboBox(this);
  mFiles->setObjectName(QStringLiteral("cmbBookmarkFile"));
  bar->addWidget(mFiles, 1);
  mFileMenu = new QToolButton(this);
  mFileMenu->setObjectName(QStringLiteral("btnBookmarkFile"));
  mFileMenu->setText(tr("File.."));
  mFileMenu->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(mFileMenu);
  menu->setObjectName(QStringLiteral("PopBookmarkFile"));
  menu->addAction(tr("Save Favorites file"), this, &TFavoritesPanel::saveFile);
  menu->addAction(tr("Save Favorites file as.."), this, &TFavoritesPanel::saveFileAs);
  menu->addAction(tr("Open Favorites File.."), this, &TFavoritesPanel::openFile);
  menu->addAction(tr("Merge Favorites with.."), this, &TFavoritesPanel::mergeFile);
  mNewFile = menu->addAction(tr("New Favorites File"), this, &TFavoritesPanel::newFile);
  mDeleteFile = menu->addAction(tr("Delete Current Favorites file"), this, &TFavoritesPanel::deleteFile);
  // Whether the current file may be deleted is checked each time the menu opens, not kept up to
  // date in between.
  connect(menu, &QMenu::aboutToShow, this, [this] { mDeleteFile->setEnabled(mLists.canDeleteCurrent()); });
  mFileMenu->setMenu(menu);
  bar->addWidget(mFileMenu);
  layout->addLayout(bar);

  auto* buttons = new QHBoxLayout;
  const auto button = [&](const char* name, const char* icon, const QString& text, const QString& hint,
                          const std::function<void()>& run) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(TIcons::get(QString::fromLatin1(icon)));
    b->setText(text);
    // A button without its own hint shows its text as the tooltip.
    b->setToolTip(hint.isEmpty() ? text : hint);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(b, &QToolButton::clicked, this, run);
    buttons->addWidget(b);
    return b;
  };
  mUp = button("btnBkmkUp", "go-up", tr("Promote Favorite"), {}, [this] { promote(true); });
  mDown = button("btnBkmkDown", "go-down", tr("Demote Favorite"), {}, [this] { promote(false); });
  mUp->setToolButtonStyle(Qt::ToolButtonIconOnly);
  mDown->setToolButtonStyle(Qt::ToolButtonIconOnly);
  mRemove = button("btnRemoveBookmark", "list-remove", tr("Remove"), {}, [this] { removeSelected(); });
  mClear = button("btnclearall", "edit-clear", tr("Clear All"), tr("Clear all Favorites"), [this] { clearAll(); });
  mUpdate = button("btnupdatebkmk", "view-refresh", tr("Update"), tr("Remove any Favorites that no longer exist"),
                   [this] { updateList(); });
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addStretch(1);

  auto* listArea = new QWidget(mModeSplitter);
  auto* listLayout = new QVBoxLayout(listArea);
  listLayout->setContentsMargins(0, 0, 0, 0);
  mHeader = new QLabel(listArea);
  mHeader->setObjectName(QStringLiteral("hdrBookmarks"));
  listLayout->addWidget(mHeader);
  // The file-type filter; its entries (each code as item data) and the
  // choice are the other lists' (shareTypeFilter).
  mTypeFilter = new QComboBox(listArea);
  mTypeFilter->setObjectName(QStringLiteral("cmbFavoritesFilter"));
  listLayout->addWidget(mTypeFilter);

  mModel = new TWorkingTableModel(mList, this);
  mFileList = new TFileListView(this);
  mFileList->setObjectName(QStringLiteral("flvFavorites"));
  mFileList->setViewNames(QStringLiteral("lstFavorites"), QStringLiteral("lvFavoritesThumbs"));
  mView = mFileList->grid();
  mFileList->setModel(mModel);
  // The list keeps the user's order (promote, demote): no column sorts it.
  mFileList->setWithheldColumns(
      {TWorkingTableModel::KeyID, TWorkingTableModel::StorageMethod, TWorkingTableModel::VKLFileType});
  // A user's choice is only passed on through typeFilterChosen. Applying the filter happens on any
  // index change, also one made from outside, and is skipped when the model already has that code.
  connect(mTypeFilter, &QComboBox::activated, this, &TFavoritesPanel::typeFilterChosen);
  connect(mTypeFilter, &QComboBox::currentIndexChanged, this, [this] {
    const QVariant code = mTypeFilter->currentData();
    // An entry with no item data counts as all files.
    const int wanted = code.isValid() ? code.toInt() : int(TFileTypeFilter::kAllFiles);
    if (mModel->typeFilter() == wanted) return;
    mModel->setTypeFilter(wanted);
    refresh();
  });
  prepareThumbnails();
  connect(mFileList, &TFileListView::presentationChanged, this, &TFavoritesPanel::prepareThumbnails);
  connect(mFileList, &TFileListView::visibleCellsChanged, this,
          [this](int cells) { mModel->thumbnails().setMemory(3 * cells); });
  // Both the grid and the thumbnail view take drops on their viewports through this panel's event
  // filter, and both start drags from the selection.
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(mView), static_cast<QAbstractItemView*>(mFileList->thumbs())}) {
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(this);
    TFileDrag::startDragsFrom(view, [this] {
      QList<TDraggedFile> files;
      for (const int row : mFileList->selectedRows())
        if (const TWorkingEntry* e = mModel->entryAt(row); e && e->StorageMethod != 1)
          files.append({e->Path + e->Filename, e->FileID > 0 ? e->FileID : -1});
      return files;
    });
  }
  listLayout->addWidget(mFileList, 1);
  mModeSplitter->setStretchFactor(1, 1);

  connect(mView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    updateButtons();
    emit stateChanged();
  });
  connect(mView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    updateButtons();
    emit stateChanged();
  });
  connect(mFiles, &QComboBox::activated, this, [this](int index) {
    // Activations fired while fillDropDown() repopulates are ignored, as are indexes outside
    // mLists.items().
    if (mFilling || index < 0 || index >= mLists.items().size()) return;
    const QString chosen = mLists.items()[index];
    if (!lists().choose(chosen)) {
      // When switching fails, the drop-down is rebuilt so it shows the list that is still current.
      fillDropDown();
      return;
    }
    afterSwitch();
  });
  fillDropDown();
  updateButtons();
}

TFavoritesPanel::~TFavoritesPanel() = default;

namespace {

QStringList gridColumnNames() {
  static const char* const keys[TWorkingTableModel::ColumnCount] = {
      "Filename", "Path", "FileSize", "FileDate", "VKLFileType", "StorageMethod", "KeyID"};
  QStringList names;
  // The key order must match the model's columns, so each name ends up on its column, for example
  // "FavoritesGridFilename" for the first.
  for (const char* key : keys) names << QStringLiteral("FavoritesGrid") + QLatin1String(key);
  return names;
}

}  // namespace

QList<TGridLayout::Column> TFavoritesPanel::gridColumns(const QList<TGridLayout::Column>& before) const {
  return mFileList->columnLayout(gridColumnNames(), before);
}

void TFavoritesPanel::applyGridColumns(const QList<TGridLayout::Column>& columns) {
  mFileList->applyColumnLayout(gridColumnNames(), columns);
}

// The row is selected in the grid; scrolling uses whichever view is current, so the row also shows
// in thumbnail mode.
void TFavoritesPanel::showRow(int row) {
  mView->selectRow(row);
  mFileList->currentView()->scrollTo(mModel->index(row, 0));
}

void TFavoritesPanel::prepareThumbnails() {
  TListThumbnails& thumbs = mModel->thumbnails();
  const int presentation = mFileList->presentation();
  thumbs.setEdge(TFileListView::thumbnailEdge(presentation));
  // Type icons are used only in the Filenames presentation; the other presentations use real
  // thumbnails at the edge size they ask for.
  thumbs.setTypeIcons(presentation == TFileListView::Filenames);
  thumbs.setRequester([this](const TThumbSubject& subject) { requestThumbnail(subject); });
  thumbs.setFileIcons([](const QString& fullName, bool failed) {
    return failed ? TIcons::get(QStringLiteral("image-missing")) : TIcons::fileType(fullName);
  });
  // A repaint makes the current view pick up the new thumbnail settings at once.
  mFileList->currentView()->viewport()->update();
}

void TFavoritesPanel::requestThumbnail(const TThumbSubject& subject) {
  // The answer comes back through setThumbnail() under its key.
  TFileListView::answerThumbnail(mCatalog, subject, mFileList->presentation(), mThumbRequester,
                                 [this](const QString& key, const QImage& image) { setThumbnail(key, image); });
}

void TFavoritesPanel::setThumbnail(const QString& key, const QImage& image) {
  mModel->thumbnails().setThumbnail(key, image);
}

void TFavoritesPanel::retryThumbnails() {
  mModel->thumbnails().retryPending();
}

TFavoritesLists& TFavoritesPanel::lists() {
  // mPrompter is a function, so the current prompter is handed to mLists before each use of
  // lists().
  mLists.setPrompter(mPrompter());
  return mLists;
}

void TFavoritesPanel::setOptions(const TFavoritesLists::TOptions& options, bool confirmDragDrop) {
  mLists.setOptions(options);
  mConfirmDragDrop = confirmDragDrop;
}

void TFavoritesPanel::start() {
  lists().start();
  afterSwitch();
}

bool TFavoritesPanel::close() { return lists().close(); }

void TFavoritesPanel::fillDropDown() {
  mFilling = true;
  // mFilling guards the activated handler, and the blocker suppresses the combo's signals while
  // items are cleared and re-added.
  const QSignalBlocker blocker(mFiles);
  mFiles->clear();
  for (const QString& item : mLists.items())
    mFiles->addItem(TIcons::get(QStringLiteral("bookmark-new")), mLists.displayText(item), item);
  mFiles->setCurrentIndex(mLists.selected());
  mFilling = false;
}

void TFavoritesPanel::refresh(qint64 currentKey) {
  // A negative key means "keep the current row": its key is read before the model reloads.
  if (currentKey < 0) {
    const QModelIndex current = mView->currentIndex();
    if (current.isValid()) currentKey = mModel->keyAt(current.row());
  }
  mModel->refresh();
  const int row = currentKey >= 0 ? mModel->rowOfKey(currentKey) : -1;
  // A key that is gone gives row -1, and max() turns it into the first row. An empty list selects
  // nothing.
  if (mModel->rowCount() > 0) showRow(std::max(row, 0));
  updateButtons();
  emit stateChanged();
}

void TFavoritesPanel::listChangedOutside() {
  mLists.recordChange();
  refresh();
}

// Unlike refresh(), a switch always starts at the first row, since keys from the previous list
// mean nothing here.
void TFavoritesPanel::afterSwitch() {
  fillDropDown();
  mHeader->setText(headerTitle());
  mModel->refresh();
  if (mModel->rowCount() > 0) showRow(0);
  updateButtons();
  emit listSwitched();
  emit stateChanged();
}

int TFavoritesPanel::selectedCount() const {
  return static_cast<int>(mFileList->selectedRows().size());
}
int TFavoritesPanel::rowCount() const { return mModel->rowCount(); }
int TFavoritesPanel::currentPosition() const {
  const QModelIndex current = mView->currentIndex();
  // Positions are 1-based so 0 can mean no current row.
  return current.isValid() ? current.row() + 1 : 0;
}

QString TFavoritesPanel::shownName() const { return QFileInfo(mLists.currentName()).fileName(); }
bool TFavoritesPanel::shownIsDefault() const { return mLists.isDefault(mLists.currentName()); }

// A list that has not been saved yet has no file, so an empty name is returned.
QString TFavoritesPanel::shownFile() const { return mLists.currentIsNew() ? QString() : mLists.currentName(); }

void TFavoritesPanel::saveShownChanges() {
  // Only saves when the unsaved changes belong to the list on show.
  if (!mLists.currentIsNew() && mLists.changedList() == mLists.currentName()) saveFile();
}

void TFavoritesPanel::reloadShown() {
  if (mLists.currentIsNew()) return;
  (void)mLists.load(mLists.currentName(), false);
  afterSwitch();
}

QString TFavoritesPanel::headerTitle() const {
  if (shownIsDefault()) return tr("Files in Default Favorites List");
  return tr("Favorites in %1").arg(mLists.currentIsNew() ? mLists.currentName() : shownName());
}

void TFavoritesPanel::updateButtons() {
  const int selected = selectedCount();
  const int position = currentPosition();
  const int total = rowCount();
  // For example, with 5 rows and the single selected row at position 5, Promote is enabled and
  // Demote is not. Any multi-row selection disables both.
  mUp->setEnabled(selected == 1 && position > 1);
  mDown->setEnabled(selected == 1 && position > 0 && position < total);
  mClear->setEnabled(total > 0);
  mUpdate->setEnabled(total > 0);
  mRemove->setEnabled(selected > 0);
}

int TFavoritesPanel::addFiles(const QStringList& files) {
  if (files.isEmpty()) {
    QApplication::beep();
    mPrompter().warning(tr("You have not selected any files!"));
    return 0;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  int added = 0;
  qint64 last = -1;
  for (const QString& file : files) {
    // Files for which entryOf() gives nothing are skipped without a message.
    const auto entry = TFavoritesFile::entryOf(file, mCatalog);
    if (!entry) continue;
    const TStatus status = mList.addFavorite(*entry, -1, mPrompter(), &last);
    // A file already in the list only beeps and the loop goes on; any other failure stops the
    // loop, and the files added so far stay.
    if (status.code() == TStatus::Code::Exists) {
      QApplication::beep();
      continue;
    }
    if (!status) break;
    ++added;
  }
  QApplication::restoreOverrideCursor();
  if (added > 0) lists().recordChange();
  // The last added entry becomes the current row; if nothing was added, last stays -1 and the
  // current row is kept.
  refresh(last);
  return added;
}

bool TFavoritesPanel::confirmDrop(const QStringList& files) {
  const QString question = files.size() == 1
                               ? tr("Are you sure you want to add the file, %1 to your Favorites?").arg(files.first())
                               : tr("Are you sure you want to add these %1 files to your Favorites?").arg(files.size());
  // Any answer other than Cancel counts as agreement.
  return mPrompter().confirm(question, TPrompt::Ok | TPrompt::Cancel) != TModalResult::Cancel;
}

void TFavoritesPanel::dropFiles(const QStringList& files, qint64 beforeKey, bool fromList) {
  mPrompter().beginCommand();
  // Drops that are reordering within this list skip the question, as do all drops when
  // confirmation is turned off.
  if (mConfirmDragDrop && !fromList && !confirmDrop(files)) return;
  qint64 last = -1;
  for (const QString& file : files) {
    if (QFileInfo(file).isDir()) {
      // A folder is refused with a prompt. Cancel stops the rest of the drop, and OK skips just
      // this folder.
      if (mPrompter().confirm(tr("Folders cannot be dropped in Favorites mode.  If you want to add the files in this "
                                 "folder to your Favorites then open it and drag the files it contains into the "
                                 "Favorites box."),
                              TPrompt::Ok | TPrompt::Cancel) == TModalResult::Cancel)
        break;
      continue;
    }
    const auto entry = TFavoritesFile::entryOf(file, mCatalog);
    if (!entry) continue;
    // The list is marked changed before each add, even if the add then fails or finds the file
    // already there.
    lists().recordChange();
    // beforeKey is the key of the row under the drop point, or -1 when the drop lands below all
    // rows.
    const TStatus status = mList.addFavorite(*entry, beforeKey, mPrompter(), &last);
    if (status.code() == TStatus::Code::Exists) {
      QApplication::beep();
      continue;
    }
    if (!status) break;
  }
  refresh(last);
}

void TFavoritesPanel::removeSelected() {
  QList<qint64> keys;
  // Keys are collected first because removing rows shifts the row numbers.
  for (const int row : mFileList->selectedRows()) keys.append(mModel->keyAt(row));
  if (keys.isEmpty()) {
    QApplication::beep();
    return;
  }
  const int row = mView->currentIndex().row();
  for (const qint64 key : keys) {
    lists().recordChange();
    if (!mList.remove(key) &&
        mPrompter().confirm(tr("An error was encountered removing a selected files from your Favorites!"),
                            TPrompt::Ok | TPrompt::Cancel) == TModalResult::Cancel)
      break;
  }
  mModel->refresh();
  // The old current row is clamped into the shorter list. For example, row 4 of 5 becomes row 3
  // once one entry is gone.
  if (mModel->rowCount() > 0) showRow(std::clamp(row, 0, mModel->rowCount() - 1));
  updateButtons();
  emit stateChanged();
}

void TFavoritesPanel::shareTypeFilter(QAbstractItemModel* entries) { mTypeFilter->setModel(entries); }

void TFavoritesPanel::promote(bool up) {
  // Moving needs the list in its own order: a type filter that hides
  // entries is given up first.
  if (mModel->rowCount() < mList.entries().size()) {
    if (mPrompter().confirm(tr("Your Favorites are currently sorted or grouped.  If you want to reorder your "
                               "Favorites you will have to switch to the native display of this Favorites "
                               "list.  Do you want to do this now?"),
                            TPrompt::Yes | TPrompt::No) == TModalResult::Yes)
      emit typeFilterChosen(mTypeFilter->findData(int(TFileTypeFilter::kAllFiles)));
    return;
  }
  const QModelIndex current = mView->currentIndex();
  if (!current.isValid()) {
    QApplication::beep();
    mPrompter().warning(tr("You have not selected any files!"));
    return;
  }
  const qint64 key = mModel->keyAt(current.row());
  if (!mList.move(key, up)) {
    QApplication::beep();
    return;
  }
  lists().recordChange();
  refresh(key);
}

void TFavoritesPanel::clearAll() {
  if (lists().clearAll()) refresh();
}

void TFavoritesPanel::updateList() {
  const TMountTable mounts = TMountTable::system();
  // A folder on a disk that is not mounted counts as missing.
  const auto diskAbsent = [&mounts](const QString& folder) {
    return mounts.absenceOf(folder).kind != TMountTable::Absence::Present;
  };
  // The list is marked changed only when cleanMissing() removed at least one entry.
  if (mList.cleanMissing(TVolumes::system(), diskAbsent) > 0) lists().recordChange();
  refresh();
}

QString TFavoritesPanel::chooseFavoritesFile(const QString& title) {
  return QFileDialog::getOpenFileName(this, title, TFavoritesFile::folder(),
                                      tr("Favorites File (*.bkmk *.bmk)") + QStringLiteral(";;") +
                                          tr("Playlist File (*.ppl)"));
}

void TFavoritesPanel::openFile() {
  // Unsaved changes are dealt with first, and a user who stays cancels the open.
  if (!lists().promptToSave()) return;
  const QString file = chooseFavoritesFile(tr("Please browse for your Favorites File"));
  if (file.isEmpty() || !lists().open(file)) return;
  afterSwitch();
}

void TFavoritesPanel::mergeFile() {
  const QString file = chooseFavoritesFile(tr("Please browse for your Favorites File"));
  if (file.isEmpty()) return;
  // Merging adds to the list on show, so only the rows are refreshed and the current file stays.
  lists().merge(file);
  refresh();
}

void TFavoritesPanel::newFile() {
  if (lists().newList()) afterSwitch();
}

void TFavoritesPanel::shareNewFileCommand(QAction* command) {
  QMenu* menu = mFileMenu->menu();
  // The shared action takes the old one's place in the menu, and the panel's own action is
  // deleted.
  menu->insertAction(mNewFile, command);
  menu->removeAction(mNewFile);
  delete mNewFile;
  mNewFile = command;
}

void TFavoritesPanel::deleteFile() {
  if (lists().deleteCurrent()) afterSwitch();
}

void TFavoritesPanel::saveFile() {
  // afterSwitch() follows because a save can change the list's name and state, which the drop-down
  // and header show.
  lists().save(mLists.currentName());
  afterSwitch();
}

void TFavoritesPanel::saveFileAs() {
  lists().saveAs();
  afterSwitch();
}

bool TFavoritesPanel::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees only the two viewports it was installed on; any other object falls through to
  // QWidget.
  QAbstractItemView* list = watched == mView->viewport() ? static_cast<QAbstractItemView*>(mView)
                            : watched == mFileList->thumbs()->viewport() ? mFileList->thumbs()
                                                                         : nullptr;
  if (!list) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDropEvent*>(event);
    // Drags without files are not handled here, and a file drag is always accepted as a copy.
    if (!TFileDrag::hasFiles(drag->mimeData())) return false;
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    return true;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    if (!TFileDrag::hasFiles(drop->mimeData())) return false;
    QStringList files;
    for (const TDraggedFile& file : TFileDrag::files(drop->mimeData())) files.append(file.fullName);
    const QModelIndex under = list->indexAt(drop->position().toPoint());
    // A drag that started in this same view is a reorder, and dropFiles() then skips the drop
    // confirmation.
    const bool fromList = drop->source() == list || drop->source() == list->viewport();
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    dropFiles(files, under.isValid() ? mModel->keyAt(under.row()) : -1, fromList);
    return true;
  }
  return false;
}
