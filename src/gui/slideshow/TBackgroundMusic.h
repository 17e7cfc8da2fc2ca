#pragma once

#include "slideshow/TMusicPlaylist.h"

#include <QElapsedTimer>
#include <QObject>

class QAudioOutput;
class QMediaPlayer;

// The music behind a slideshow: the files of the "Background Music Playlist"
// one after another (or at random), on a player of its own. A song that
// cannot be found now (its drive not plugged in) is passed over and stays in
// the playlist; one that will not play is passed over too. GUI thread.
class TBackgroundMusic : public QObject {
  Q_OBJECT
 public:
  explicit TBackgroundMusic(QObject* parent = nullptr);
  ~TBackgroundMusic() override;

  // Reads the playlist file and starts its first song; false when the
  // playlist holds no file at all.
  bool start(bool random);
  void stop();
  // Holds the song where it is (a film or song of the show plays) and plays
  // it on; a song that follows while held waits too.
  void hold(bool held);
  bool held() const { return mHeld; }
  bool playing() const;
  // The song playing (or loading), "" when none.
  QString song() const { return mSong; }
  const TMusicPlaylist& playlist() const { return mPlaylist; }

 signals:
  // Playing started, held or ended; song is "" when nothing plays.
  void songChanged(const QString& song, bool playing);

 private:
  void makePlayer();
  void playNext();

  QMediaPlayer* mPlayer = nullptr;
  QAudioOutput* mOutput = nullptr;
  TMusicPlaylist mPlaylist;
  QString mSong;
  QElapsedTimer mStarted;  // since the song was started
  int mFailures = 0;       // songs in a row that would not play
  bool mActive = false;
  bool mHeld = false;
};
