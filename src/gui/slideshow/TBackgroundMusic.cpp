#include "slideshow/TBackgroundMusic.h"

#include "app/TdlgMusicPlaylist.h"
#include "common/TTextFile.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace {

constexpr qint64 kShortestSongMs = 1000;

}  // namespace

TBackgroundMusic::TBackgroundMusic(QObject* parent) : QObject(parent) {}

void TBackgroundMusic::makePlayer() {
  // Made on first use: the sound system is not touched by a program that plays no music.
  mPlayer = new QMediaPlayer(this);
  mOutput = new QAudioOutput(this);
  mPlayer->setAudioOutput(mOutput);
  connect(mPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (!mActive) return;
    if (status == QMediaPlayer::EndOfMedia) {
      // A song over at once did not really play (no sound output): a
      // playlist of such songs is gone through once, not round and round.
      mFailures = mStarted.elapsed() < kShortestSongMs ? mFailures + 1 : 0;
      playNext();
    } else if (status == QMediaPlayer::InvalidMedia) {
      ++mFailures;
      playNext();
    }
  });
  connect(mPlayer, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
    if (mActive) emit songChanged(mSong, state == QMediaPlayer::PlayingState);
  });
  connect(mPlayer, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
    if (!mActive || error == QMediaPlayer::NoError) return;
    ++mFailures;
    // Later, so the player is out of its own signal before it gets a new source.
    QMetaObject::invokeMethod(this, &TBackgroundMusic::playNext, Qt::QueuedConnection);
  });
}

TBackgroundMusic::~TBackgroundMusic() {
  mActive = false;
}

bool TBackgroundMusic::start(bool random) {
  QStringList lines;
  if (!TTextFile::readLines(TdlgMusicPlaylist::playlistFile(), lines)) lines.clear();
  lines.removeAll(QString());
  if (lines.isEmpty()) return false;
  if (!mPlayer) makePlayer();
  if (lines != mPlaylist.files()) mPlaylist.setFiles(lines);
  mPlaylist.setRandom(random);
  mActive = true;
  mFailures = 0;
  playNext();
  return true;
}

void TBackgroundMusic::playNext() {
  if (!mActive) return;
  // A playlist of songs that all fail is not tried round and round.
  const QString song = mFailures < mPlaylist.files().size() ? mPlaylist.next() : QString();
  mSong = song;
  if (song.isEmpty()) {
    mPlayer->stop();
    emit songChanged({}, false);
    return;
  }
  mPlayer->setSource(QUrl::fromLocalFile(song));
  mStarted.start();
  if (mHeld)
    mPlayer->pause();
  else
    mPlayer->play();
}

void TBackgroundMusic::hold(bool held) {
  if (held == mHeld) return;
  mHeld = held;
  if (!mActive || mSong.isEmpty()) return;
  // The time held counts as played: a song that ends soon after it plays
  // on did play, and is no failure.
  if (held)
    mPlayer->pause();
  else
    mPlayer->play();
}

void TBackgroundMusic::stop() {
  mHeld = false;
  if (!mActive) return;
  mActive = false;
  mPlayer->stop();
  mPlayer->setSource({});
  mSong.clear();
  emit songChanged({}, false);
}

bool TBackgroundMusic::playing() const {
  return mActive && mPlayer && mPlayer->playbackState() == QMediaPlayer::PlayingState;
}
