#pragma once

#include "app/TMainServices.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class TMediaPane;
class TViewerPage;

// The commands of films and sound in the viewer: "Play", "Pause", "Stop",
// "Rewind", "Fast Forward", "Loop File", mute and the volume steps, the
// video size choices, and the frame captures to the clipboard, to a picture
// file and as the shown file's own thumbnail. They go into the command
// table, the Multimedia menu the window places, and the media pane's bar and
// pop-up menu.
//
// GUI thread only. A command with nothing to act on beeps; a frame that
// cannot be taken says "The frame could not be captured".
class TMediaCommands final : public QObject {
  Q_OBJECT
 public:
  struct THooks {
    // The folder of the user's own thumbnails, and who hears of a new one.
    std::function<QString()> thumbFolder;
    std::function<void(const QString& fullName)> thumbnailChanged;
    // The folder listed (where a captured frame is offered to go), and who
    // hears of a picture written there.
    std::function<QString()> listedFolder;
    std::function<void(const QString& written)> fileWritten;
  };

  TMediaCommands(const TMainServices& services, TViewerPage& viewer, THooks hooks, QMenu* menu,
                 QObject* parent = nullptr);

  // Where "Capture Video Frame to File" writes (empty: cancelled); by default
  // the save dialog, starting at suggested.
  void setFileChooser(std::function<QString(const QString& suggested)> chooser) {
    mChooseFile = std::move(chooser);
  }

  // The frame on show, paused first (null when none can be taken; the user
  // has then been told).
  QImage captureFrame();
  void captureToClipboard();
  void captureToFile();
  void captureToThumbnail();

 private:
  TMediaPane* media() const;  // the pane with a file open, else null
  void mediaMade(TMediaPane* media);
  void applyVideoSize();
  void setVideoSize(int percent);
  void updateChecks();

  TMainServices mServices;
  TViewerPage& mViewer;
  THooks mHooks;
  std::function<QString(const QString&)> mChooseFile;
  QList<QAction*> mSizeActions;  // half, normal, double, custom
  QAction* mPlay = nullptr;
  QAction* mPause = nullptr;
  QAction* mStop = nullptr;
  QAction* mLoop = nullptr;
  QAction* mMute = nullptr;
};
