// The user's own thumbnails: a chosen picture, the selected part of the
// shown picture or the shown display becomes a file's thumbnail, or the
// file gets its own picture back; the icons of files without a picture.
#include "TIcons.h"
#include "TfrmMain.h"

#include "preload/TPermanentThumbs.h"
#include "preload/TThumbDiskCache.h"
#include "preload/TThumbnailLoader.h"
#include "search/TFolderListModel.h"
#include "viewer/TPictureView.h"
#include "viewer/TViewerPage.h"
#include "viewer/TViewerPanes.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QTableView>

void TfrmMain::buildThumbnailCommands() {
  // The chosen picture comes from the file dialog unless a test set the seam.
  if (!mChooseThumbPicture)
    mChooseThumbPicture = [this] {
      return QFileDialog::getOpenFileName(this, tr("Please choose an image to use as a thumbnail"), mCurrentDirectory);
    };
  const auto command = [this](const char* name, const QString& caption, const QKeySequence& keys, auto&& slot) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, std::forward<decltype(slot)>(slot));
    addAction(action);  // the keys work wherever the focus is
    return action;
  };
  QAction* choose = command("actChooseThumbnail", tr("Choose Thum&bnail Picture..."),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
                            [this] { choosePermanentThumb(thumbnailTargets(false)); });
  QAction* remove = command("actRemoveThumbnail", tr("Remove &Custom Thumbnail of File"), {},
                            [this] { removePermanentThumbs(thumbnailTargets(false)); });
  QAction* selection = command("actUseSelectionAsThumb", tr("Use &Selection As Thumbnail"), {}, [this] {
    const QRect area = pictureView()->selection();
    if (currentFile().isEmpty() || area.isEmpty() || pictureView()->image().isNull()) return QApplication::beep();
    const QImage part = pictureView()->image().copy(area);
    setPermanentThumbs({currentFile()}, [&](const QString& file) {
      return TPermanentThumbs::set(permanentThumbFolder(), file, part);
    });
  });
  QAction* display = command("actUseDisplayAsThumb", tr("Use Dis&play as Thumbnail"), QKeySequence(Qt::SHIFT | Qt::Key_T),
                             [this] {
                               // A picture is taken whole; text, a font sample or a document as drawn.
                               QWidget* page = mViewerPage->panes()->shownPage();
                               const QImage shown = page == pictureView() ? pictureView()->image() : page->grab().toImage();
                               if (currentFile().isEmpty() || shown.isNull()) return QApplication::beep();
                               setPermanentThumbs({currentFile()}, [&](const QString& file) {
                                 return TPermanentThumbs::set(permanentThumbFolder(), file, shown);
                               });
                             });
  const auto updateSelection = [this, selection] {
    selection->setEnabled(!currentFile().isEmpty() && !pictureView()->selection().isEmpty());
  };
  connect(pictureView(), &TPictureView::selectionChanged, this, updateSelection);
  updateSelection();

  // The picture's pop-up menu and the View menu offer the commands on the shown file.
  pictureView()->setContextMenuPolicy(Qt::ActionsContextMenu);
  pictureView()->addActions({selection, display, choose, remove});
  if (mViewMenu) {
    mViewMenu->addSeparator();
    mViewMenu->addActions({selection, display, choose, remove});
  }
  // The list's menu offers the two for all the chosen files.
  mFolderListMenu->addSeparator();
  mFolderListMenu->addAction(choose->text(), this, [this] { choosePermanentThumb(thumbnailTargets(true)); })
      ->setObjectName(QStringLiteral("actListChooseThumbnail"));
  mFolderListMenu->addAction(remove->text(), this, [this] { removePermanentThumbs(thumbnailTargets(true)); })
      ->setObjectName(QStringLiteral("actListRemoveThumbnail"));
}

QString TfrmMain::permanentThumbFolder() const {
  return mThumbLoader->options().permanentFolder;
}

QStringList TfrmMain::thumbnailTargets(bool chosen) const {
  // In the Folders list: the chosen files, or the current one (an archive's
  // members have no thumbnails of their own); elsewhere the file shown.
  if (mTabs->currentIndex() == kTabFolders) {
    if (mInArchive) return {};
    QStringList files;
    if (chosen) {
      for (const TWorkingEntry& entry : selectedListEntries()) files << entry.Path + entry.Filename;
    } else if (const TWorkingEntry* entry = mFolderFiles->entryAt(mFolderGrid->currentIndex().row())) {
      files << entry->Path + entry->Filename;
    }
    if (!files.isEmpty()) return files;
  }
  return currentFile().isEmpty() ? QStringList() : QStringList{currentFile()};
}

void TfrmMain::choosePermanentThumb(const QStringList& files) {
  if (files.isEmpty()) return QApplication::beep();
  const QString picture = mChooseThumbPicture();
  if (picture.isEmpty()) return;
  setPermanentThumbs(files, [&](const QString& file) {
    return TPermanentThumbs::setFromPicture(permanentThumbFolder(), file, picture);
  });
}

void TfrmMain::removePermanentThumbs(const QStringList& files) {
  for (const QString& file : files) {
    if (const TStatus removed = TPermanentThumbs::remove(permanentThumbFolder(), file); !removed) {
      mPrompter->error(removed.message());
      return;
    }
    changedPermanentThumb(file);
  }
}

void TfrmMain::setPermanentThumbs(const QStringList& files, const std::function<TStatus(const QString&)>& set) {
  for (const QString& file : files) {
    if (const TStatus made = set(file); !made) {
      mPrompter->error(made.message());
      return;
    }
    changedPermanentThumb(file);
  }
}

void TfrmMain::changedPermanentThumb(const QString& fullName) {
  if (mThumbDiskCache) mThumbDiskCache->invalidate(fullName);
  mFolderFiles->refreshThumbnail(fullName);
}
