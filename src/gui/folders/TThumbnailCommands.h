#pragma once

#include "app/TMainServices.h"
#include "common/TStatus.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QMenu;
class TFoldersPage;
class TPictureView;

// The user's own thumbnails: a chosen picture, the selected part of the
// shown picture or the shown display becomes a file's thumbnail, or the
// file gets its own picture back. Makes the commands (in the command
// table, the picture's pop-up menu, the View menu and the Folders list's
// pop-up menu) and refreshes the Folders list after a change.
//
// GUI thread only. A command without a file to act on beeps; a thumbnail
// that cannot be written or removed is told through the window's prompter.
class TThumbnailCommands final : public QObject {
  Q_OBJECT

 public:
  struct THooks {
    // The file shown in the viewer (empty: none).
    std::function<QString()> currentFile;
    // The viewer's page shown now (the picture, or text, a font sample, a document); may be null.
    std::function<QWidget*()> shownDisplay;
    // The View menu, which offers the commands too (null: none).
    QMenu* viewMenu = nullptr;
  };

  TThumbnailCommands(const TMainServices& services, TFoldersPage& page, TPictureView* viewer, THooks hooks,
                     QObject* parent = nullptr);

  // Where "Choose Thumbnail Picture..." gets its picture (empty: cancelled);
  // by default the file dialog.
  void setPictureChooser(std::function<QString()> chooser) { mChooseThumbPicture = std::move(chooser); }

 private:
  // The files a command acts on: chosen, the list's chosen files, else its current one.
  QStringList thumbnailTargets(bool chosen) const;
  void choosePermanentThumb(const QStringList& files);
  void removePermanentThumbs(const QStringList& files);
  void setPermanentThumbs(const QStringList& files, const std::function<TStatus(const QString&)>& set);

  TMainServices mServices;
  TFoldersPage& mPage;
  TPictureView* mViewer;
  THooks mHooks;
  std::function<QString()> mChooseThumbPicture;
};
