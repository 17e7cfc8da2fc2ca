#include "slideshow/TSlideshowView.h"

#include "slideshow/TTransitions.h"
#include "viewer/TMediaPane.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kFrameIntervalMs = 15;
constexpr int kNoteMs = 1500;
constexpr int kMarkWidth = 3;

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
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::BlankCursor);
  setFocusPolicy(Qt::StrongFocus);
  mAnimation.setInterval(kFrameIntervalMs);
  mAnimation.setTimerType(Qt::PreciseTimer);
  connect(&mAnimation, &QTimer::timeout, this, &TSlideshowView::animate);
  mNoteTimer.setSingleShot(true);
  connect(&mNoteTimer, &QTimer::timeout, mNote, &QLabel::hide);
}

QImage TSlideshowView::composed(const QImage& picture, const QSize& size) {
  QImage frame(size, QImage::Format_RGB32);
  frame.fill(Qt::black);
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
  mAnimation.stop();
  leaveMedia();
  mMarked = {};
  mPicture = picture;
  const QImage next = composed(picture, size());
  mEffect = effect;
  if (effect <= 0 || durationMs <= 0 || mFrame.size() != next.size()) {
    mFrame = next;
    update();
    emit changed();
    return;
  }
  mFrom = mFrame;
  mTo = next;
  mDurationMs = durationMs;
  mClock.start();
  mAnimation.start();
  animate();
}

void TSlideshowView::animate() {
  const double t = std::min(1.0, static_cast<double>(mClock.elapsed()) / mDurationMs);
  TTransitions::render(mEffect, mFrom, mTo, t, mFrame);
  update();
  if (t >= 1.0) finishTransition();
}

void TSlideshowView::finishTransition() {
  if (!mAnimation.isActive()) return;
  mAnimation.stop();
  mFrame = mTo;
  mFrom = {};
  mTo = {};
  update();
  emit changed();
}

void TSlideshowView::showInCell(const QImage& picture, const QRect& cell, bool mark) {
  mAnimation.stop();
  leaveMedia();
  mPicture = {};
  if (mFrame.size() != size()) clear();
  QPainter painter(&mFrame);
  // The old mark goes; the new cell gets one.
  if (!mMarked.isNull()) {
    painter.setPen(QPen(Qt::black, kMarkWidth));
    painter.drawRect(mMarked);
    mMarked = {};
  }
  painter.fillRect(cell, Qt::black);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QSize fitted = picture.size();
  if (fitted.width() > cell.width() || fitted.height() > cell.height()) fitted.scale(cell.size(), Qt::KeepAspectRatio);
  painter.drawImage(QRect(cell.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted), picture);
  if (mark) {
    mMarked = cell.adjusted(-kMarkWidth / 2 - 1, -kMarkWidth / 2 - 1, kMarkWidth / 2 + 1, kMarkWidth / 2 + 1);
    painter.setPen(QPen(QColor(255, 200, 0), kMarkWidth));
    painter.drawRect(mMarked);
  }
  painter.end();
  update();
  emit changed();
}

void TSlideshowView::showMessage(const QString& text) {
  mAnimation.stop();
  leaveMedia();
  mPicture = {};
  mFrame = QImage(size(), QImage::Format_RGB32);
  mFrame.fill(Qt::black);
  QPainter painter(&mFrame);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPointSize(std::max(12, font.pointSize() * 2));
  painter.setFont(font);
  // 40 % down, 13 % in from the left, 76 % of the width wide.
  const QRect box(width() * 13 / 100, height() * 40 / 100, width() * 76 / 100, height() / 5);
  painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
  painter.end();
  update();
  emit changed();
}

void TSlideshowView::clear() {
  mAnimation.stop();
  leaveMedia();
  mPicture = {};
  mMarked = {};
  mFrame = QImage(size(), QImage::Format_RGB32);
  mFrame.fill(Qt::black);
  update();
}

void TSlideshowView::showMedia(const QString& file, const TMediaRules::TVideoFit& fit) {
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
  mDescription->setGeometry(0, height() - lift - descriptionHeight / 2, width(), descriptionHeight);
}

void TSlideshowView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (mFrame.isNull())
    painter.fillRect(rect(), Qt::black);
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
  if (mAnimation.isActive()) finishTransition();
  if (!mPicture.isNull()) {
    mFrame = composed(mPicture, size());
  } else if (mFrame.size() != size()) {
    mFrame = QImage(size(), QImage::Format_RGB32);
    mFrame.fill(Qt::black);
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
