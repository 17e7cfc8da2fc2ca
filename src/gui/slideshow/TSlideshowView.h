#pragma once

#include "media/TMediaRules.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

class QLabel;
class QMovie;
class TMediaPane;

// The slideshow's own window, shown full screen: one picture at a time, fitted
// to the screen on the viewer's background colour, changed with a transition
// effect; an animation plays its frames; or, for a multishow, a grid of cells
// filled one picture at a time; a film or song plays in the window's own
// media pane. The file's name
// and description can stand over the picture. The keys of a show arrive
// here and go out as signals; the window decides nothing about the show.
//
// GUI thread.
class TSlideshowView : public QWidget {
  Q_OBJECT
 public:
  explicit TSlideshowView(QWidget* parent = nullptr);

  // Shows picture in place of the one shown, through effect (0: at once)
  // taking durationMs; changed() follows once it is fully in place.
  void showPicture(const QImage& picture, int effect, int durationMs);
  // An animation (a GIF of several frames): first, its first frame, comes in
  // as showPicture's picture does, then the frames play; changed() follows
  // once they have played for longer than showMs (or the animation ended)
  // and they go on playing until something else is shown. A file that turns
  // out to hold one frame is shown as first alone.
  void showAnimation(const QString& file, const QImage& first, int effect, int durationMs, int showMs);
  bool animationPlaying() const;
  // The frames shown of the animation, counted from its start.
  int animationFramesShown() const { return mMovieFrames; }
  // Puts picture into cell of a multishow (shrunk to fit, centred); marked
  // as the newest when mark is on.
  void showInCell(const QImage& picture, const QRect& cell, bool mark);
  // Plays a film or song over the whole window, placed by fit; mediaEnded()
  // or mediaFailed() follows. Anything shown next stops it.
  void showMedia(const QString& file, const TMediaRules::TVideoFit& fit);
  // The pane playing the film or song, null when none plays.
  TMediaPane* media() const;
  // Holds or plays on the film or song.
  void holdMedia(bool held);
  // A message in place of a picture ("Load Error!").
  void showMessage(const QString& text);
  // Empties the window (a new multishow layout).
  void clear();
  // What lies around a picture and between the cells (black when invalid);
  // taken at the next picture or layout.
  void setBackground(const QColor& colour);
  QColor background() const { return mBackground; }
  // The name over the picture and the description near the bottom; empty
  // texts hide them.
  void setCaption(const QString& name, const QString& description);
  // With the old keys, S stops the show too.
  void setLegacyKeys(bool on) { mLegacyKeys = on; }
  // A short note (the new delay) shown for a moment.
  void flashNote(const QString& text);

  bool transitionRunning() const { return mAnimation.isActive(); }
  // Ends a running transition at once, on the new picture.
  void finishTransition();
  // What the window shows now (the frame drawn last).
  const QImage& shownFrame() const { return mFrame; }
  int lastEffect() const { return mEffect; }

 signals:
  void changed();  // the new picture is in place
  void mediaStarted();  // the film or song moves
  void mediaEnded();
  void mediaFailed();
  void stopRequested();
  void stepRequested(bool forward);
  void delayStepRequested(int positions);  // -1 shorter, +1 longer
  void pauseRequested();
  void fullScreenRequested();
  void resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // picture fitted (shrunk, never enlarged) and centred on the background in a frame of size.
  QImage composed(const QImage& picture, const QSize& size) const;
  QImage emptyFrame() const;
  // showPicture without letting go of an animation about to play.
  void place(const QImage& picture, int effect, int durationMs);
  // The new picture is fully in place: an animation starts playing, else changed().
  void pictureInPlace();
  void animationFrame();
  void animationDone();
  void stopAnimation();
  void animate();
  void placeLabels();
  // Lets go of a film or song; its last frame stays as the picture shown.
  void leaveMedia();

  QImage mFrame;  // what is painted
  QImage mFrom;   // the transition's old and new frames
  QImage mTo;
  QImage mPicture;  // the picture shown whole, composed again on a resize
  QRect mMarked;    // the multishow cell marked as newest
  int mEffect = 0;
  int mDurationMs = 0;
  QElapsedTimer mClock;
  QTimer mAnimation;
  QColor mBackground = Qt::black;
  QMovie* mMovie = nullptr;  // the animation shown, until the next file
  qint64 mMoviePlayedMs = 0;  // the frames' delays added up
  int mMovieShowMs = 0;
  int mMovieFrames = 0;
  bool mMovieDone = false;  // changed() was sent for it
  TMediaPane* mMedia = nullptr;  // made for the first film or song
  bool mMediaStarted = false;
  bool mLegacyKeys = false;
  QLabel* mName;
  QLabel* mDescription;
  QLabel* mNote;
  QTimer mNoteTimer;
};
