/*
 * Makes the custom-thumbnail commands and carries them out. Each command goes into the command
 * table, and its action goes into the viewer's pop-up menu, the View menu when one is given, and
 * the Folders list's menu. The choose and remove commands first collect their files through
 * thumbnailTargets. The selection and display commands write only the file shown in the viewer.
 * Every file changed is passed to the page's changedPermanentThumb so the list refreshes, and the
 * first failure stops the run and is shown through the prompter.
 */
#include "TThumbnailCommands.h"

#include "TFolderListCommands.h"
#include "TFoldersPage.h"
#include "app/TCommandTable.h"
#include "common/TPrompter.h"
#include "preload/TPermanentThumbs.h"
#include "search/TFolderListModel.h"
#include "viewer/TPictureView.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QTableView>

TThumbnailCommands::TThumbnailCommands(const TMainServices& services, TFoldersPage& page,
                                       TPictureView* viewer, THooks hooks, QObject* parent)
    : QObject(parent), mServices(services), mPage(page), mViewer(viewer), mHooks(std::move(hooks)) {
  // The chosen picture comes from the file dialog unless a test set the seam.
  mChooseThumbPicture = [this] {
    // The dialog opens in the listed folder; cancelling gives an empty name, which
    // choosePermanentThumb ends quietly.
    return QFileDialog::getOpenFileName(mServices.window, tr("Please choose an image to use as a thumbnail"),
                                        mPage.currentDirectory());
  };
  // The keys work wherever the focus is.
  const auto command = [this](const char* name, const QString& caption, const QKeySequence& keys,
                              std::function<void()> run) {
    // Returns the QAction the command table made, so the same action can be put into several menus
    // below.
    TCommand made;
    made.id = QString::fromLatin1(name);
    made.text = caption;
    made.shortcut = keys;
    made.run = std::move(run);
    return mServices.commands->add(std::move(made));
  };
  QAction* choose = command("actChooseThumbnail", tr("Choose Thum&bnail Picture..."),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
                            [this] { choosePermanentThumb(thumbnailTargets(false)); });
  QAction* remove = command("actRemoveThumbnail", tr("Remove &Custom Thumbnail of File"), {},
                            [this] { removePermanentThumbs(thumbnailTargets(false)); });
  QAction* selection = command("actUseSelectionAsThumb", tr("Use &Selection As Thumbnail"), {}, [this] {
    const QRect area = mViewer->selection();
    const QString current = mHooks.currentFile();
    // Beeps when no file is shown, nothing is selected or the viewer holds no picture.
    if (current.isEmpty() || area.isEmpty() || mViewer->image().isNull()) return QApplication::beep();
    const QImage part = mViewer->image().copy(area);
    // The setter captures part by reference and is called while setPermanentThumbs runs, once for
    // the single current file.
    setPermanentThumbs({current}, [&](const QString& file) {
      return TPermanentThumbs::set(mPage.permanentThumbFolder(), file, part);
    });
  });
  QAction* display = command(
      "actUseDisplayAsThumb", tr("Use Dis&play as Thumbnail"), QKeySequence(Qt::SHIFT | Qt::Key_T), [this] {
        // A picture is taken whole; text, a font sample or a document as drawn.
        QWidget* drawn = mHooks.shownDisplay ? mHooks.shownDisplay() : nullptr;
        // With no display hook, or when the shown page is the viewer, the picture is taken at its
        // own size; any other page is grabbed as drawn, at the widget's size.
        const QImage shown = !drawn || drawn == mViewer ? mViewer->image() : drawn->grab().toImage();
        const QString current = mHooks.currentFile();
        if (current.isEmpty() || shown.isNull()) return QApplication::beep();
        setPermanentThumbs({current}, [&](const QString& file) {
          return TPermanentThumbs::set(mPage.permanentThumbFolder(), file, shown);
        });
      });
  // Enabled only while a file is shown and part of it is selected; rechecked on each selection
  // change and once now.
  const auto updateSelection = [this, selection] {
    selection->setEnabled(!mHooks.currentFile().isEmpty() && !mViewer->selection().isEmpty());
  };
  connect(mViewer, &TPictureView::selectionChanged, this, updateSelection);
  updateSelection();

  // The picture's pop-up menu and the View menu offer the commands on the shown file.
  mViewer->setContextMenuPolicy(Qt::ActionsContextMenu);
  // With ActionsContextMenu, these widget actions form the picture's pop-up menu.
  mViewer->addActions({selection, display, choose, remove});
  if (mHooks.viewMenu) {
    mHooks.viewMenu->addSeparator();
    mHooks.viewMenu->addActions({selection, display, choose, remove});
  }
  // The list's menu offers the two for all the chosen files.
  QMenu* listMenu = mPage.listCommands().menu();
  listMenu->addSeparator();
  // The list entries reuse the captions but act on the chosen rows (chosen = true), and get their
  // own object names.
  listMenu->addAction(choose->text(), this, [this] { choosePermanentThumb(thumbnailTargets(true)); })
      ->setObjectName(QStringLiteral("actListChooseThumbnail"));
  listMenu->addAction(remove->text(), this, [this] { removePermanentThumbs(thumbnailTargets(true)); })
      ->setObjectName(QStringLiteral("actListRemoveThumbnail"));
}

// Example: with the Folders tab shown and three rows selected, the result is those three Path +
// Filename values. Inside an archive the result is empty with no fallback to the viewer's file.
// When no file comes from the list, the viewer's current file is used.
QStringList TThumbnailCommands::thumbnailTargets(bool chosen) const {
  // In the Folders list: the chosen files, or the current one (an archive's
  // members have no thumbnails of their own); elsewhere the file shown.
  if (mPage.shown()) {
    if (mPage.inArchive()) return {};
    QStringList files;
    if (chosen) {
      for (const TWorkingEntry& entry : mPage.selectedListEntries()) files << entry.Path + entry.Filename;
    } else if (const TWorkingEntry* entry =
                   mPage.folderFiles()->entryAt(mPage.grid()->currentIndex().row())) {
      files << entry->Path + entry->Filename;
    }
    if (!files.isEmpty()) return files;
  }
  const QString current = mHooks.currentFile();
  return current.isEmpty() ? QStringList() : QStringList{current};
}

void TThumbnailCommands::choosePermanentThumb(const QStringList& files) {
  // No target beeps; a cancelled choice does nothing.
  if (files.isEmpty()) return QApplication::beep();
  const QString picture = mChooseThumbPicture();
  if (picture.isEmpty()) return;
  setPermanentThumbs(files, [&](const QString& file) {
    return TPermanentThumbs::setFromPicture(mPage.permanentThumbFolder(), file, picture);
  });
}

// Stops at the first failure: files before it are already removed and refreshed, later ones are
// left alone. An empty list does nothing.
void TThumbnailCommands::removePermanentThumbs(const QStringList& files) {
  for (const QString& file : files) {
    if (const TStatus removed = TPermanentThumbs::remove(mPage.permanentThumbFolder(), file); !removed) {
      mServices.prompter().error(removed.message());
      return;
    }
    mPage.changedPermanentThumb(file);
  }
}

// Same order and stop rule as removal, with the writing step supplied by the caller.
void TThumbnailCommands::setPermanentThumbs(const QStringList& files,
                                            const std::function<TStatus(const QString&)>& set) {
  for (const QString& file : files) {
    if (const TStatus made = set(file); !made) {
      mServices.prompter().error(made.message());
      return;
    }
    mPage.changedPermanentThumb(file);
  }
}
