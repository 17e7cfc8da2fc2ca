#pragma once

#include "app/TMainServices.h"
#include "imaging/TPictureDecoder.h"
#include "viewer/TDisplayDispatch.h"
#include "viewer/TPictureView.h"
#include "viewer/TZoomCommands.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;
class TPictureLoader;
class TViewerPanes;

// The viewer pane of the main window: the picture widget inside the viewer
// panes, and the dispatcher that sends each file to its pane (picture, text,
// web document, GIF animation, TIFF and PDF pages, font sample) or to
// the desktop's program through platform/TLauncher, which refuses anything
// that would run as a program. It follows the context: the current file of
// the page shown is shown, an empty list empties the pane. Owns the picture
// loader (made on the first picture), the shown picture and file, the
// private copies of files kept inside the catalog, and the zoom and full
// screen commands (TZoomCommands), and makes "Reload File" and "Cancel
// Loading".
//
// GUI thread only. Pictures are decoded on the loader's worker thread; a
// request while one loads cancels it (or waits), and the latest request is
// shown when it has ended. A file that cannot be shown says why in the
// pane's label and the status line; a program that cannot be started is
// reported through the window's prompter.
class TViewerPage final : public QObject {
  Q_OBJECT
 public:
  // What the page asks of the window.
  struct THooks {
    // The context page whose rows the window shows itself (the Folders tab:
    // an archive member through a copy), and how it shows one of them
    // (how as TDisplayDispatch::THow).
    int ownRowsPage = -1;
    std::function<void(int row, int how)> showOwnRow;
    // Lists a folder or an archive in the file list.
    std::function<void(const QString& folder)> openFolder;
    // The file list shows an archive's members.
    std::function<bool()> inArchive;
    // The View menu, bars and window parts of the zoom and full screen.
    TZoomCommands::TWindow window;
    // The status bar's gauge running (a large picture being read) or gone.
    std::function<void(bool busy)> decodeGauge;
    // The effect a picture replacing another changes through, given whether
    // the pane holds a picture now; one without draw: none.
    std::function<TPictureView::TTransition(bool holdsPicture)> transition;
  };

  // The page's commands go into services.commands; the pane has no parent
  // until the window places widget() in its layout.
  TViewerPage(const TMainServices& services, THooks hooks, QObject* parent);

  // The viewer area to place in the window (the panes around the picture).
  QWidget* widget() const;
  // The picture widget ("pnlViewer").
  TPictureView* view() const { return mViewer; }
  TViewerPanes* panes() const { return mPanes; }
  // The type of the file shown (Unsupported: none).
  VKLType shownType() const { return mShownType; }
  TZoomCommands& zoom() const { return *mZoom; }

  // Shows a file the way its type's display method says (how as
  // TDisplayDispatch::THow) and names it in the label and status line (as
  // shownName when given: an archive member is read from a private copy but
  // named by its place in the archive).
  void showInViewer(const QString& fileName, const QString& shownName = {}, int how = 1);
  // Shows the context's current file (a file kept inside the catalog
  // through a private copy); with none, the viewer is emptied.
  void showContextFile(int how);
  void clearViewer();

  // The file shown (the one the viewer's commands act on).
  const QString& currentFile() const { return mCurrentFile; }
  // Names the file the commands act on without showing it; empty lets go
  // of the shown file (moved, renamed or deleted).
  void setCurrentFile(const QString& file) { mCurrentFile = file; }
  // A picture made in the editor, with no file yet: the label and the
  // status line name it.
  void nameNewPicture(const QString& file) {
    mCurrentFile = file;
    mShownName = file;
  }
  // The picture in the pane (null image while loading or after a failure).
  const TDecodedPicture& shownPicture() const { return mShownPicture; }
  // The loader's worker is decoding.
  bool pictureLoading() const;
  // A file is on its way into the pane.
  bool fileLoading() const { return mLoadState.loading(); }

  // What the viewer asks the decoder for (loads and preloads alike, so a
  // preload can be taken over): the pane's size in pixels, and fast or full.
  QSize pictureTarget() const;
  TPictureDecoder::TSize pictureDecodeSize() const;
  // Decodes a picture ahead of its showing; nothing before the first picture.
  void preload(const QString& file);
  // Loads the shown file again at its own size; the reduced picture stays on
  // screen until the full one arrives. False when a load is running (or
  // none ever ran).
  bool loadFullSize(const QString& file);
  // The picture editor's hooks: its picture shown in place of the decoded
  // one (at its own size), what to do before another file is shown (save or
  // drop the changes; false: the user stays on the picture), and the
  // private copy of a stored file to forget once its content has been
  // replaced.
  void showEditedPicture(const QImage& image);
  void setLeaveCheck(std::function<bool()> check) { mLeaveCheck = std::move(check); }
  // The text editor's own check (save or drop a changed text).
  void setTextLeaveCheck(std::function<bool()> check) { mTextLeaveCheck = std::move(check); }
  // Both checks, as before another file is shown or the window closes:
  // false when the user stays on the changed picture or text.
  bool leaveChecksPass() const {
    return (!mLeaveCheck || mLeaveCheck()) && (!mTextLeaveCheck || mTextLeaveCheck());
  }
  // A new text document of that name, with no file yet: the text pane shows
  // it empty and the label names it.
  void showNewText(const QString& name);
  void forgetStoredCopy(const QString& fullName);

 private:
  // Whether another file may be shown: the leave check agrees, or else the
  // list's current row goes back to the file shown.
  bool mayLeave();
  // A file that is not there may lie on a removable disk or a network share
  // that is not mounted: message then says which (else it is left empty). A
  // person (ask) is asked to insert the disk until it is there or Cancel.
  // True when the file can be read after all.
  bool bringBackDisk(const QString& file, bool ask, QString& message);
  void displayFile(VKLType type, TDisplayDispatch::THow how);
  // page is -1 for the picture itself, or the page of a file of several.
  void startPictureLoad(int page = -1);
  void showPictureFilePage(int page);
  void pictureArrived(const QString& fileName, const TDecodedPicture& picture);
  void finishDisplay(bool ok, bool cancelled, bool labelled);
  void updateViewerLabel(bool failed);
  // Opens the current file with the desktop's program for it (never one
  // that would run as a program itself).
  void launchShownFile();
  void pictureLoaded(const QString& fileName, const TDecodedPicture& picture);
  // Draws the shown picture to fit the pane (large ones shrunk, small ones as they are).
  void fitShownPicture();
  void buildCommands();

  TMainServices mServices;
  TPictureView::TTransition mTransition;  // for the picture being read
  THooks mHooks;
  TPictureView* mViewer = nullptr;
  TViewerPanes* mPanes = nullptr;  // the viewer area around the picture widget
  TZoomCommands* mZoom = nullptr;
  QString mCurrentFile;                      // the file shown in the viewer
  QString mShownName;                        // its name in the status bar
  QHash<qint64, QString> mStoredCopies;      // private copies of files kept inside the catalog, by FileID
  TPictureLoader* mPictureLoader = nullptr;  // made on the first picture
  TDecodedPicture mShownPicture;
  TDisplayDispatch::TLoadState mLoadState;
  QString mWaitingShownName;  // of the file waiting for the running load
  VKLType mShownType = VKLType::Unsupported;
  TDisplayDispatch::TTextCounts mTextFacts;
  QString mFontFamily;
  std::function<bool()> mLeaveCheck;
  std::function<bool()> mTextLeaveCheck;
  // Pictures of this many pixels or more show the status bar's gauge while they are read.
  static constexpr qint64 kSlowDecodePixels = 12'000'000;
  bool mDecodeGaugeShown = false;
  bool mListJustChanged = false;  // until the event loop runs again
};
