#pragma once

#include "media/TMediaRules.h"

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class QAudioOutput;
class QLabel;
struct TSettings;
class QMediaPlayer;
class QSlider;
class QToolBar;
class QVideoFrame;
class QVideoSink;

// The viewer's page for films and sound: a black panel that shows the
// film's frames (placed and zoomed by the video fit) or, for sound, the
// song's title, artist and album in large centred text with the position;
// below it a bar with the transport buttons the commands put there, the
// position slider, the position text and the volume.
//
// Frames arrive through a video sink and are drawn with QPainter, so the
// panel shows (and a capture takes) the decoded frame itself on any display.
// A copy made only for showing (an archive's member, a file kept in the
// catalog) is removed once the pane lets go of it. Playback that stops
// moving for 3 seconds is stopped and reported as failed. GUI thread only.
class TMediaPane final : public QWidget {
  Q_OBJECT
 public:
  explicit TMediaPane(QWidget* parent);
  ~TMediaPane() override;

  // Opens the file (closing what was open) and starts it as start says. The
  // pane names the file by shownName (an archive member by its place).
  void open(const QString& file, const QString& shownName, TMediaRules::TStart start);
  // Stops and lets go of the file (removing it when it is a private copy).
  void release();
  const QString& file() const { return mFile; }
  // What the panel says about a sound file.
  const TMediaRules::TCaption& caption() const { return mCaption; }

  void play();
  void pause();
  void stop();
  void rewind();
  void fastForward();
  void seek(qint64 ms);
  bool playing() const;
  bool paused() const;
  qint64 position() const;
  qint64 duration() const;
  // Replays from the start at the end instead of stopping.
  void setLoop(bool on);

  // A frame of the film was shown; sound has none.
  bool hasVideo() const;
  // The frame shown now as a picture (null when there is none).
  QImage frame() const;
  QSize naturalSize() const;
  void setVideoFit(const TMediaRules::TVideoFit& fit);
  // The fit of a new film from the user's video size settings.
  static TMediaRules::TVideoFit fitOf(const TSettings& settings);
  const TMediaRules::TVideoFit& videoFit() const { return mFit; }
  // The zoom the film is drawn at, in percent of its own size (0: none yet).
  int zoom() const { return mPlace.zoom; }

  // Volume 0..100.
  int volume() const;
  void setVolume(int volume);
  bool muted() const;
  void setMuted(bool on);
  static constexpr int kVolumeStep = 10;

  // The transport bar; the commands add their buttons in front. A pane
  // without it (a slideshow's) gives the whole panel to the film.
  QToolBar* bar() const { return mBar; }
  void setBarShown(bool shown);

 signals:
  // A file was opened.
  void opened();
  // Playing, paused or stopped changed.
  void stateChanged();
  // The position moved; text as "m:ss / m:ss".
  void positionChanged(const QString& text);
  void volumeChanged();
  // The file played to its end (and does not loop).
  void ended();
  // The player could not open or play the file; message in its own words.
  void failed(const QString& message);
  // The first frame of the opened film has been drawn.
  void firstFrameShown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void frameArrived(const QVideoFrame& frame);
  void place();
  void showPosition();
  QRect panel() const;

  QMediaPlayer* mPlayer = nullptr;
  QAudioOutput* mAudio = nullptr;
  QVideoSink* mSink = nullptr;
  QToolBar* mBar = nullptr;
  QSlider* mPosition = nullptr;  // "trkmm"
  QLabel* mPositionText = nullptr;
  QSlider* mVolume = nullptr;
  QTimer mSettle;  // a plain selection starts once it has rested
  QTimer mStallTick;  // while playing: playback that stops moving is stopped
  TMediaRules::TStallWatch mStall;
  QString mFile;
  QString mShownName;
  TMediaRules::TCaption mCaption;
  QString mError;
  std::unique_ptr<QVideoFrame> mFrame;  // the last frame; invalid for none
  bool mFrameDrawn = false;
  TMediaRules::TVideoFit mFit;
  TMediaRules::TVideoPlace mPlace;
  bool mSeeking = false;  // the user drags the position slider
};
