/*
 * The show's window keeps one composed frame (the picture fitted and centred on the background
 * colour) and paints it, blending from the old frame to the new one through TTransitions on a 15
 * ms timer. An animated picture starts its frames only after its transition and counts their time
 * against the show's delay. A film or song plays in a media pane laid over the frame, whose last
 * image stays as the frame once it leaves. A picture, a multishow cell or a message emits changed
 * once in place, an animation once it has played long enough. Keys and closing are not acted on
 * here but sent out as requests.
 */
#include "slideshow/TSlideshowView.h"

#include "slideshow/TTransitions.h"
#include "viewer/TMediaPane.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kFrameIntervalMs = 15;
constexpr int kNoteMs = 1500;
constexpr int kMarkWidth = 3;
// A frame asking for less is counted as this long, as it is shown.
constexpr int kShortestFrameMs = 20;

// White wrapped text on a translucent black band, hidden until given text.
QLabel* overlayLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: white; background: rgba(0, 0, 0, 140); padding: 4px;"));
  label->hide();
  return label;
}

}  // namespace

TSlideshowView::TSlideshowView(QWidget* parent)
    : QWidget(parent, Qt::Window),
      mName(overlayLabel(this, "lblssname")),
      mDescription(overlayLabel(this, "lblSSDescription")),
      mNote(overlayLabel(this, "lblSSNote")) {
  setObjectName(QStringLiteral("frmSlideshow"));
  setWindowTitle(tr("Slideshow"));
  // paintEvent covers every pixel itself (the frame or the background), so Qt need not clear
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::BlankCursor);
  setFocusPolicy(Qt::StrongFocus);
  mAnimation.setInterval(kFrameIntervalMs);
  // A precise timer keeps the transition's steps evenly spaced.
  mAnimation.setTimerType(Qt::PreciseTimer);
  connect(&mAnimation, &QTimer::timeout, this, &TSlideshowView::animate);
  mNoteTimer.setSingleShot(true);
  connect(&mNoteTimer, &QTimer::timeout, mNote, &QLabel::hide);
}

QImage TSlideshowView::emptyFrame() const {
  QImage frame(size(), QImage::Format_RGB32);
  frame.fill(mBackground);
  return frame;
}

void TSlideshowView::setBackground(const QColor& colour) {
  // An invalid colour falls back to black.
  mBackground = colour.isValid() ? colour : QColor(Qt::black);
}

// Pictures only shrink, never grow: 4000x3000 in 1920x1080 becomes 1440x1080 at x 240, while
// 800x600 keeps its size at (560, 240). A null picture or an empty size gives the bare background.
QImage TSlideshowView::composed(const QImage& picture, const QSize& size) const {
  QImage frame(size, QImage::Format_RGB32);
  frame.fill(mBackground);
  if (picture.isNull() || size.isEmpty()) return frame;
  QSize fitted = picture.size();
  if (fitted.width() > size.width() || fitted.height() > size.height())
    fitted.scale(size, Qt::KeepAspectRatio);
  const QRect target(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
  return frame;
}

void TSlideshowView::showPicture(const QImage& picture, int effect, int durationMs) {
  stopAnimation();
  place(picture, effect, durationMs);
}

void TSlideshowView::showAnimation(const QString& file, const QImage& first, int effect, int durationMs,
                                   int showMs) {
  stopAnimation();
  auto* movie = new QMovie(file, QByteArray(), this);
  // A file QMovie cannot read, or one of a single frame, is shown as the still first picture;
  // otherwise the movie waits unstarted until pictureInPlace.
  if (!movie->isValid() || movie->frameCount() == 1) {
    delete movie;
    place(first, effect, durationMs);
    return;
  }
  mMovie = movie;
  mMovieShowMs = showMs;
  connect(mMovie, &QMovie::frameChanged, this, &TSlideshowView::animationFrame);
  // An animation played to its end, or one damaged further on, has been shown.
  connect(mMovie, &QMovie::finished, this, &TSlideshowView::animationDone);
  // A read error counts as the animation shown, so the show still moves on.
  connect(mMovie, &QMovie::error, this, [this] {
    if (mMovie) mMovie->stop();
    animationDone();
  });
  place(first, effect, durationMs);
}

bool TSlideshowView::animationPlaying() const {
  return mMovie && mMovie->state() == QMovie::Running;
}

void TSlideshowView::stopAnimation() {
  if (!mMovie) return;
  // Disconnected first so the stop's signals do not reach this window; deleted later as this can
  // run from within one of the movie's own signals.
  mMovie->disconnect(this);
  mMovie->stop();
  mMovie->deleteLater();
  mMovie = nullptr;
  mMoviePlayedMs = 0;
  mMovieFrames = 0;
  mMovieDone = false;
}

void TSlideshowView::pictureInPlace() {
  // Once the picture is fully in place an unstarted movie starts, and changed waits for
  // animationDone instead.
  if (mMovie && mMovie->state() == QMovie::NotRunning && !mMovieDone) {
    mMovie->start();
    return;
  }
  emit changed();
}

void TSlideshowView::animationFrame() {
  if (!mMovie) return;
  ++mMovieFrames;
  mPicture = mMovie->currentImage();
  mFrame = composed(mPicture, size());
  update();
  // The show waits until the frames have played for longer than its delay.
  mMoviePlayedMs += std::max(mMovie->nextFrameDelay(), kShortestFrameMs);
  if (mMoviePlayedMs > mMovieShowMs) animationDone();
}

void TSlideshowView::animationDone() {
  // changed is emitted at most once per movie; stopAnimation clears the flag.
  if (!mMovie || mMovieDone) return;
  mMovieDone = true;
  emit changed();
}

void TSlideshowView::place(const QImage& picture, int effect, int durationMs) {
  mAnimation.stop();
  // A film's last image becomes mFrame here, so the transition starts from it.
  leaveMedia();
  mMarked = {};
  mPicture = picture;
  const QImage next = composed(picture, size());
  mEffect = effect;
  // It cuts instead when there is no effect or duration, or when the old frame is of another size
  // (the first picture, or after a resize).
  if (effect <= 0 || durationMs <= 0 || mFrame.size() != next.size()) {
    mFrame = next;
    update();
    pictureInPlace();
    return;
  }
  mFrom = mFrame;
  mTo = next;
  mDurationMs = durationMs;
  mClock.start();
  mAnimation.start();
  // Draws the first step at once rather than waiting 15 ms.
  animate();
}

void TSlideshowView::animate() {
  // 250 ms into 1000 gives 0.25; the value is clamped at 1, which ends the transition.
  const double t = std::min(1.0, static_cast<double>(mClock.elapsed()) / mDurationMs);
  TTransitions::render(mEffect, mFrom, mTo, t, mFrame);
  update();
  if (t >= 1.0) finishTransition();
}

void TSlideshowView::finishTransition() {
  // Reached from both animate and resizeEvent; the check keeps pictureInPlace to one call.
  if (!mAnimation.isActive()) return;
  mAnimation.stop();
  mFrame = mTo;
  mFrom = {};
  mTo = {};
  update();
  pictureInPlace();
}

// Paints into the standing frame, so the other cells stay; the old mark is erased by drawing it
// again in the background colour. No transition, and changed follows at once.
void TSlideshowView::showInCell(const QImage& picture, const QRect& cell, bool mark) {
  stopAnimation();
  mAnimation.stop();
  leaveMedia();
  mPicture = {};
  // A frame of another size (the first cell, or after a resize) starts blank.
  if (mFrame.size() != size()) clear();
  QPainter painter(&mFrame);
  // The old mark goes; the new cell gets one.
  if (!mMarked.isNull()) {
    painter.setPen(QPen(mBackground, kMarkWidth));
    painter.drawRect(mMarked);
    mMarked = {};
  }
  painter.fillRect(cell, mBackground);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QSize fitted = picture.size();
  if (fitted.width() > cell.width() || fitted.height() > cell.height()) fitted.scale(cell.size(), Qt::KeepAspectRatio);
  painter.drawImage(QRect(cell.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted), picture);
  if (mark) {
    // The mark lies 2 pixels outside the cell on each side, so filling a neighbouring cell's own
    // rectangle leaves it whole.
    mMarked = cell.adjusted(-kMarkWidth / 2 - 1, -kMarkWidth / 2 - 1, kMarkWidth / 2 + 1, kMarkWidth / 2 + 1);
    painter.setPen(QPen(QColor(255, 200, 0), kMarkWidth));
    painter.drawRect(mMarked);
  }
  painter.end();
  update();
  emit changed();
}

void TSlideshowView::showMessage(const QString& text) {
  stopAnimation();
  mAnimation.stop();
  leaveMedia();
  mPicture = {};
  mFrame = emptyFrame();
  QPainter painter(&mFrame);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  // Twice the default size, at least 12 points.
  font.setPointSize(std::max(12, font.pointSize() * 2));
  painter.setFont(font);
  // 40 % down, 13 % in from the left, 76 % of the width wide.
  const QRect box(width() * 13 / 100, height() * 40 / 100, width() * 76 / 100, height() / 5);
  painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
  painter.end();
  update();
  emit changed();
}

// Unlike the other ways of showing, emits no changed.
void TSlideshowView::clear() {
  stopAnimation();
  mAnimation.stop();
  leaveMedia();
  mPicture = {};
  mMarked = {};
  mFrame = emptyFrame();
  update();
}

// Emits no changed; mediaStarted follows once it plays, and mediaEnded or mediaFailed end it.
void TSlideshowView::showMedia(const QString& file, const TMediaRules::TVideoFit& fit) {
  stopAnimation();
  mAnimation.stop();
  mPicture = {};
  mMarked = {};
  if (!mMedia) {
    // Made for the first film: a show of pictures never touches the player.
    mMedia = new TMediaPane(this);
    mMedia->setObjectName(QStringLiteral("pnlSlideshowMedia"));
    mMedia->setBarShown(false);
    connect(mMedia, &TMediaPane::ended, this, &TSlideshowView::mediaEnded);
    connect(mMedia, &TMediaPane::failed, this, &TSlideshowView::mediaFailed);
    // Started once it moves: a file that will not play says "playing" first.
    connect(mMedia, &TMediaPane::positionChanged, this, [this] {
      // Only a position past zero while playing counts, and only once per file.
      if (mMediaStarted || !mMedia->playing() || mMedia->position() <= 0) return;
      mMediaStarted = true;
      emit mediaStarted();
    });
  }
  mMedia->setGeometry(rect());
  // Under the name and description.
  mMedia->lower();
  mMedia->show();
  mMediaStarted = false;
  mMedia->setVideoFit(fit);
  mMedia->open(file, QFileInfo(file).fileName(), TMediaRules::TStart::Now);
}

TMediaPane* TSlideshowView::media() const {
  // Null once the pane is hidden, so holdMedia and leaveMedia do nothing after the film has left.
  return mMedia && !mMedia->isHidden() ? mMedia : nullptr;
}

void TSlideshowView::holdMedia(bool held) {
  if (!media()) return;
  if (held)
    mMedia->pause();
  else
    mMedia->play();
}

void TSlideshowView::leaveMedia() {
  if (!media()) return;
  // The film's last frame stays until the next picture replaces it (through
  // its transition).
  mFrame = mMedia->grab().toImage().convertToFormat(QImage::Format_RGB32);
  mMedia->release();
  mMedia->hide();
  update();
}

void TSlideshowView::setCaption(const QString& name, const QString& description) {
  mName->setText(name);
  mName->setVisible(!name.isEmpty());
  mDescription->setText(description);
  mDescription->setVisible(!description.isEmpty());
  placeLabels();
}

void TSlideshowView::flashNote(const QString& text) {
  mNote->setText(text);
  mNote->adjustSize();
  // Centred and raised above the media pane; each flash restarts the 1500 ms before it hides.
  mNote->move((width() - mNote->width()) / 2, height() / 2 - mNote->height() / 2);
  mNote->show();
  mNote->raise();
  mNoteTimer.start(kNoteMs);
}

void TSlideshowView::placeLabels() {
  // The name at the top, the description 70 pixels (scaled with the text) above the bottom.
  const int top = isFullScreen() ? 18 : height() / 50;
  mName->setGeometry(0, top, width(), mName->heightForWidth(width()));
  const int lift = 70 * std::max(1, fontMetrics().height()) / 16;
  const int descriptionHeight = mDescription->heightForWidth(width());
  // The description's centre sits lift above the bottom: 1080 high, 16-pixel text (lift 70) and a
  // 40-pixel label give y 990, centred at 1010.
  mDescription->setGeometry(0, height() - lift - descriptionHeight / 2, width(), descriptionHeight);
}

void TSlideshowView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Before the first picture there is no frame yet.
  if (mFrame.isNull())
    painter.fillRect(rect(), mBackground);
  else
    painter.drawImage(0, 0, mFrame);
}

void TSlideshowView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      emit stopRequested();
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
      emit stepRequested(false);
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
      emit stepRequested(true);
      return;
    case Qt::Key_Comma:
      emit delayStepRequested(-1);
      return;
    case Qt::Key_Period:
      emit delayStepRequested(1);
      return;
    case Qt::Key_Space:
    case Qt::Key_F11:
      emit fullScreenRequested();
      return;
    case Qt::Key_Pause:
    case Qt::Key_P:
      emit pauseRequested();
      return;
    case Qt::Key_S:
      // S stops only with the older key set; otherwise it goes on to QWidget.
      if (!mLegacyKeys) break;
      emit stopRequested();
      return;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

void TSlideshowView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A running transition ends at once, emitting changed, since its frames are of the old size.
  if (mAnimation.isActive()) finishTransition();
  if (!mPicture.isNull()) {
    mFrame = composed(mPicture, size());
  } else if (mFrame.size() != size()) {
    mFrame = emptyFrame();
  }
  if (mMedia) mMedia->setGeometry(rect());
  placeLabels();
  emit resized();
}

void TSlideshowView::closeEvent(QCloseEvent* event) {
  // Closing the window (the window manager's close) ends the show.
  event->ignore();
  emit stopRequested();
}
