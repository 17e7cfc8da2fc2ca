#pragma once

#include "app/TMainServices.h"
#include "search/TListedFile.h"
#include "slideshow/TMultishowGrid.h"
#include "slideshow/TSlideshowPlaylist.h"
#include "slideshow/TSlideshowTimer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <functional>

class QMenu;
class QSystemTrayIcon;
class QToolBar;
class TBackgroundMusic;
class TPictureLoader;
class TSlideshowView;
struct TDecodedPicture;

// Slideshows and multishows of the current list (a folder, the catalog's
// files or search results, a favorites list): the commands that start, pause
// and stop them and set their order, loop, name overlay, transitions and
// music; the show's own full-screen window; the play list, the timer, the
// next picture read ahead through the picture loader, and the background
// music. An animation plays its frames for longer than the delay before the
// delay starts. Films and songs of the list play in the show's window (not in
// a multishow), the music held meanwhile; their end moves the show on. A file
// that is not on disk now (missing, stored in the catalog) or not a picture,
// film or song is passed over, and so is a film that will not play. The show
// follows the list when it is read again, and shows an icon in the
// notification area when the user asks for it and the desktop has one.
//
// GUI thread only.
class TSlideshowCommands : public QObject {
  Q_OBJECT
 public:
  // menu gets the commands; bar the tool bar's buttons.
  TSlideshowCommands(const TMainServices& services, QMenu* menu, QToolBar* bar, QObject* parent = nullptr);
  ~TSlideshowCommands() override;

  // Asked before a show starts: save or drop a changed picture or text;
  // false (the user stays on it) cancels the start.
  void setLeaveCheck(std::function<bool()> check) { mLeaveCheck = std::move(check); }
  // The music playlist shown as the favorites list on screen: whether it is
  // (no music then plays behind a show of it), saving its changes before a
  // show or the playlist dialog reads the file, and reading it again after
  // the dialog wrote it.
  struct TMusicListHooks {
    std::function<bool()> shown;
    std::function<void()> save;
    std::function<void()> reload;
  };
  void setMusicListHooks(TMusicListHooks hooks) { mMusicList = std::move(hooks); }
  // Starts a slideshow (or multishow) of the current list; while one runs,
  // the other kind takes over without stopping.
  void start(bool multishow);
  // The same once the current list has rows (a folder given on the command
  // line is listed after the window is up); gives up after a few seconds.
  void startWhenListed(bool multishow);
  void stop();
  bool running() const { return mRunning; }
  bool multishow() const { return mMultishow; }
  bool paused() const { return mPaused; }
  void setPaused(bool paused);

  TSlideshowView* view() const;
  TBackgroundMusic& music() const { return *mMusic; }
  // The notification-area icon, made at the first show that wants it.
  QSystemTrayIcon* trayIcon() const { return mTray; }
  const TSlideshowTimer& timer() const { return mTimer; }
  // The list row shown last, -1 before the first.
  int shownRow() const { return mShownRow; }

 signals:
  // A picture (or its load error) is in place and the timer runs again, or
  // a film or song of the list started playing.
  void stepShown(int row);

 private:
  void buildCommands(QMenu* menu, QToolBar* bar);
  void syncChecks();
  // One timer step; manual steps ignore the pause.
  void step(bool manual);
  void stepBack();
  void load(int row);
  void loaded(const QString& fileName, const TDecodedPicture& picture);
  void playMedia(int row);
  // The film or song shown ended (or would not play: failed).
  void mediaOver(bool failed);
  void showCaption(int row);
  // Reads the next row ahead when it is a picture.
  void preloadNext(int row);
  // The list was read again: the show goes on over its new rows.
  void followList();
  void showTray();
  void updateTray();
  void changed();
  void changeDelay(int positions);
  void toggleFullScreen();
  bool usable(int row) const;
  bool isMedia(int row) const;
  // A picture of several frames that play (an animated GIF).
  bool isAnimation(int row) const;
  bool usingTransitions() const;
  void startMusic();
  QSize target() const;
  // The multishow's cells laid out again (emptied); stepNow shows the next file.
  void relayout(bool stepNow);

  TMainServices mServices;
  std::function<bool()> mLeaveCheck;
  TMusicListHooks mMusicList;
  bool musicListShown() const { return mMusicList.shown && mMusicList.shown(); }
  QPointer<TSlideshowView> mView;  // a window of the main window's; gone with it or with us
  TPictureLoader* mLoader;
  TBackgroundMusic* mMusic;
  TSlideshowPlaylist mPlaylist;
  TSlideshowTimer mTimer;
  TMultishowGrid mGrid;
  QRandomGenerator mRandom;
  QList<TListedFile> mFiles;  // the list's rows when the show started
  bool mRunning = false;
  bool mMultishow = false;
  bool mPaused = false;
  bool mStopWhenShown = false;
  bool mWaiting = false;  // a picture is on its way or changing
  int mLoadingRow = -1;
  int mShownRow = -1;
  bool mInMedia = false;   // a film or song of the list plays, until its end
  int mMediaFailures = 0;  // films in a row that would not play
  QSystemTrayIcon* mTray = nullptr;
  QTimer* mListWait;
  int mListWaits = 0;
  bool mListWaitMultishow = false;
};
