/*
 * Wires the Favorites tab into the main window. build() creates the panel once on the tab's page,
 * buildCommands() registers the menu commands, and start() hands the panel its catalog and
 * settings and reads its list. Commands that open prompts bracket the work with
 * beginDialog()/endDialog(). The "New Favorites File" action is shared with the panel's "File.."
 * menu whichever of build() or buildCommands() runs first, and the "Find File" dialog is created
 * lazily and kept.
 */
#include "TFavoritesPage.h"

#include "app/TCommandTable.h"
#include "app/TSettings.h"
#include "favorites/TFavoritesFile.h"
#include "favorites/TFavoritesPanel.h"
#include "filelist/TFileListView.h"
#include "platform/TAppFolders.h"
#include "search/TdlgSearch.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

// The page widget is the QObject parent, so this object lives and dies with the tab's page.
TFavoritesPage::TFavoritesPage(const TMainServices& services, QTabWidget* tabs, QWidget* page, THooks hooks)
    : QObject(page), mServices(services), mTabs(tabs), mPage(page), mHooks(std::move(hooks)) {}

TMainContext::TPage TFavoritesPage::contextPage() const {
  // The view is looked up at call time: it is null until build(), and it follows the list's
  // current presentation (grid or thumbnails).
  return {[this]() -> QAbstractItemView* { return mPanel ? mPanel->fileList()->currentView() : nullptr; },
          {}};
}

TModeDisplay::TTab TFavoritesPage::modeTab() const {
  TModeDisplay::TTab tab;
  // This tab is mode 4, matching the panel's TdmTempDB::Table::Mode4 working table and the
  // mode4Height setting below.
  tab.mode = [] { return 4; };
  tab.header = [this]() -> QLabel* { return mPanel ? mPanel->header() : nullptr; };
  tab.splitter = [this]() -> QSplitter* { return mPanel ? mPanel->modeSplitter() : nullptr; };
  tab.height = &TSettings::mode4Height;
  return tab;
}

void TFavoritesPage::build(TdmTempDB& temp) {
  // A second call returns early, so there is never more than one panel.
  if (mPanel) return;
  auto* layout = new QVBoxLayout(mPage);
  layout->setContentsMargins(0, 0, 0, 0);
  mPanel = new TFavoritesPanel(temp, *mServices.formats, mServices.prompter, mPage);
  layout->addWidget(mPanel);
  // This covers the case where buildCommands() ran first; the check at the end of the "New" block
  // covers the reverse order.
  if (QAction* newList = mServices.commands->action(QStringLiteral("actNewBookmarkFile")))
    mPanel->shareNewFileCommand(newList);
}

void TFavoritesPage::buildCommands(QMenu* menu) {
  TCommand add;
  add.id = QStringLiteral("actBookmark");
  add.text = tr("Add to Favorites");
  add.shortcut = QKeySequence(Qt::CTRL | Qt::Key_F);
  add.icon = QStringLiteral("bookmark-new");
  add.hint = tr("Add the selected file(s) to your current Favorites list");
  add.run = [this] {
    // Adding from the Favorites list itself is refused with a beep; the files have to come from
    // another tab's list.
    if (mTabs->currentWidget() == mPage) {
      QApplication::beep();
      return;
    }
    mServices.beginDialog();
    mPanel->addFiles(mHooks.chosenFiles());
    mServices.endDialog();
  };
  menu->addAction(mServices.commands->add(std::move(add)));
  TCommand remove;
  // Alt+F stays the File menu's mnemonic.
  remove.id = QStringLiteral("actRemoveBookmark");
  remove.text = tr("Remove Favorite");
  remove.run = [this] {
    mServices.beginDialog();
    mPanel->removeSelected();
    mServices.endDialog();
  };
  menu->addAction(mServices.commands->add(std::move(remove)));
  TCommand newList;
  newList.id = QStringLiteral("actNewBookmarkFile");
  newList.text = tr("New Favorites File");
  newList.icon = QStringLiteral("document-new");
  newList.run = [this] {
    // The new list is shown where it is made.
    mTabs->setCurrentWidget(mPage);
    mServices.beginDialog();
    mPanel->newFile();
    mServices.endDialog();
  };
  QMenu* newMenu = menu->addMenu(tr("&New"));
  newMenu->setObjectName(QStringLiteral("mnuNew"));
  QAction* newAction = mServices.commands->add(std::move(newList));
  newMenu->addAction(newAction);
  // The pop-up of the "File.." button offers the same command.
  if (mPanel) mPanel->shareNewFileCommand(newAction);
  menu->addSeparator();
  TCommand find;
  find.id = QStringLiteral("actFindFile");
  find.text = tr("Find File...");
  find.icon = QStringLiteral("edit-find");
  find.run = [this] {
    findFileDialog()->show();
    findFileDialog()->raise();
  };
  menu->addAction(mServices.commands->add(std::move(find)));
  TCommand next;
  next.id = QStringLiteral("actFindNext");
  next.text = tr("Find Next...");
  next.shortcut = QKeySequence::FindNext;
  next.run = [this] {
    // There is nothing to repeat before a search has been run in the dialog, or when the dialog
    // says it cannot continue.
    if (!mFindFile || !mFindFile->canFindNext()) {
      QApplication::beep();
      return;
    }
    mFindFile->findNext();
  };
  menu->addAction(mServices.commands->add(std::move(next)));
  menu->addSeparator();
}

// The dialog's parent is the main window, so it outlives individual commands and keeps its state
// between openings.
TdlgSearch* TFavoritesPage::findFileDialog() {
  if (!mFindFile) {
    mFindFile = new TdlgSearch(mServices.catalog(), mServices.prompter(), mServices.window);
    mFindFile->onHit = [this](const QString& file) { mHooks.locate(file); };
    // The dialog stays usable ("Cancel Find") while the window waits.
    mFindFile->onBusy = [this](bool busy) { mHooks.busy(busy); };
  }
  // The prompter is fetched again on every call instead of being kept from creation time.
  mFindFile->setPrompter(mServices.prompter());
  return mFindFile;
}

void TFavoritesPage::start() {
  const TSettings& settings = *mServices.settings;
  mPanel->setCatalog(mServices.catalog());
  mPanel->setOptions({settings.confirmBookmarkSaves, settings.alwaysSaveDefaultBookmarkFile},
                     settings.confirmDragDrop);
  // The favorites folder is made sure to exist before the panel reads lists from it.
  TAppFolders::ensure(TFavoritesFile::folder());
  mPanel->start();
}

bool TFavoritesPage::close() {
  mServices.beginDialog();
  const bool closing = mPanel->close();
  mServices.endDialog();
  return closing;
}

// Only the order of Path and Filename pairs is compared. For example, an operation that renames
// one listed file changes that entry's Filename, so the list counts as changed. A change in size
// alone, with the same names, does not.
void TFavoritesPage::followFavorites(const std::function<void()>& operation) {
  const QList<TWorkingEntry> before = mPanel->list().entries();
  operation();
  const QList<TWorkingEntry> after = mPanel->list().entries();
  // Different lengths already mean a change, and the loop stops at the first differing pair.
  bool same = before.size() == after.size();
  for (qsizetype i = 0; same && i < before.size(); ++i)
    same = before[i].Path == after[i].Path && before[i].Filename == after[i].Filename;
  if (!same) mPanel->listChangedOutside();
}
