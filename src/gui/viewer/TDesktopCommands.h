#pragma once

#include "app/TMainServices.h"
#include "platform/TDesktopWallpaper.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QMenu;
class QProgressBar;
class TViewerPage;

// Two services of the desktop beside the viewer:
// - "Set Image as Wallpaper" (Centered, Tiled, Stretched): the picture
//   shown becomes the desktop's wallpaper (platform/TDesktopWallpaper),
//   from a copy in the program's own folder;
// - "E-mail File" (Alt+E): the chosen files (the current one in full screen
//   or with fewer than two rows chosen; a file kept in the catalog or inside
//   an archive through its private copy) attached to a new message of the
//   user's mail program (platform/TMailClient), pictures as reduced JPEG
//   copies when the options ask for them (viewer/TEmailCopies).
// GUI thread only.
class TDesktopCommands final : public QObject {
  Q_OBJECT
 public:
  struct THooks {
    // The list shows an archive's members, and a member's private copy.
    std::function<bool()> inArchive;
    std::function<QString(int row)> archiveCopy;
    QProgressBar* gauge = nullptr;
  };

  TDesktopCommands(const TMainServices& services, TViewerPage& viewer, THooks hooks, QObject* parent);

  // The "Set Image as Wallpaper" menu (ids actWallpaperCentered, ...Tiled, ...Stretched).
  QMenu* wallpaperMenu() const { return mWallpaperMenu; }
  void setWallpaper(TDesktopWallpaper::TStyle style);
  void emailFiles();

 private:
  // The files to send as they are on disk; empty when none is chosen or a
  // private copy cannot be made (the reason then told).
  QStringList filesToSend();
  // Attachments for files: JPEG copies where the options want them.
  QStringList attachments(const QStringList& files);
  void startMail(const QStringList& attachments, const QString& subject);

  TMainServices mServices;
  TViewerPage& mViewer;
  THooks mHooks;
  QMenu* mWallpaperMenu = nullptr;
};
