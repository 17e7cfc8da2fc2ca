/*
 * Plays one film or sound file through a QMediaPlayer whose pictures go to a QVideoSink, and
 * paints the panel itself: the last decoded frame placed by the video fit, or for sound the
 * caption, the position and any error. open() first calls release(), then reads the tag for the
 * caption, sets the source and starts now, after the settle timer or not at all; release() stops,
 * clears the source, deletes a private copy and resets every per-file field. The player's signals
 * drive the position slider and text, the stall watch and the pane's own signals, while the slider
 * feeds seeks back. An empty mFile is the shared "nothing open" state that most handlers check
 * first.
 */
#include "TMediaPane.h"

#include "app/TSettings.h"
#include "media/TMusicTag.h"

#include <QApplication>
#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVideoFrame>
#include <QVBoxLayout>
#include <QVideoSink>

#include <algorithm>
#include <climits>
#include <utility>

// mFrame starts as an invalid frame, so hasVideo() is false until the sink delivers one.
TMediaPane::TMediaPane(QWidget* parent) : QWidget(parent), mFrame(std::make_unique<QVideoFrame>()) {
  setObjectName(QStringLiteral("pnlMedia"));
  // paintEvent fills the whole panel black and the bar fills its own background, so Qt need not
  // clear behind the widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The stretch pushes the bar to the bottom; the area above it is painted, not laid out.
  layout->addStretch(1);
  mBar = new QToolBar(this);
  mBar->setObjectName(QStringLiteral("tbMultimedia"));
  mBar->setAutoFillBackground(true);
  mBar->setIconSize(QSize(16, 16));
  layout->addWidget(mBar);

  mPosition = new QSlider(Qt::Horizontal, mBar);
  mPosition->setObjectName(QStringLiteral("trkmm"));
  mPosition->setTickPosition(QSlider::TicksBelow);
  mPosition->setMinimumWidth(80);
  mBar->addWidget(mPosition);
  mPositionText = new QLabel(QStringLiteral(" - "), mBar);
  mPositionText->setObjectName(QStringLiteral("lblMediaPosition"));
  mBar->addWidget(mPositionText);
  mBar->addSeparator();
  mVolume = new QSlider(Qt::Horizontal, mBar);
  mVolume->setObjectName(QStringLiteral("trkVolume"));
  mVolume->setRange(0, 100);
  mVolume->setSingleStep(kVolumeStep);
  mVolume->setPageStep(kVolumeStep);
  mVolume->setMinimumWidth(50);
  mVolume->setMaximumWidth(100);
  mVolume->setToolTip(tr("Volume"));
  mBar->addWidget(mVolume);

  mPlayer = new QMediaPlayer(this);
  mAudio = new QAudioOutput(this);
  mPlayer->setAudioOutput(mAudio);
  mSink = new QVideoSink(this);
  mPlayer->setVideoOutput(mSink);
  // Set before the valueChanged connection below, so this first value neither writes back to the
  // output nor emits volumeChanged; e.g. an output volume of 0.5 shows as 50.
  mVolume->setValue(qRound(mAudio->volume() * 100));

  connect(mSink, &QVideoSink::videoFrameChanged, this, &TMediaPane::frameArrived);
  mStallTick.setInterval(TMediaRules::kStallTickMs);
  connect(&mStallTick, &QTimer::timeout, this, [this] {
    // Each tick hands the player's position to the stall watch; only when it reports no progress
    // is playback stopped, the message kept for the panel and failed emitted.
    if (!mStall.tick(mPlayer->position())) return;
    mPlayer->stop();
    mError = tr("Playback stopped: the file made no progress.");
    update();
    emit failed(mError);
  });
  connect(mPlayer, &QMediaPlayer::playbackStateChanged, this, [this] {
    // Each start is watched afresh; a pause or stop is no stall.
    mStall.reset();
    if (mPlayer->playbackState() == QMediaPlayer::PlayingState)
      mStallTick.start();
    else
      mStallTick.stop();
    // A stop returns the slider to 0, except while the user holds it, so the handle does not jump
    // under the pointer.
    if (mPlayer->playbackState() == QMediaPlayer::StoppedState && !mSeeking) mPosition->setValue(0);
    showPosition();
    emit stateChanged();
  });
  connect(mPlayer, &QMediaPlayer::positionChanged, this, &TMediaPane::showPosition);
  connect(mPlayer, &QMediaPlayer::durationChanged, this, [this](qint64 length) {
    // The slider's range is an int, so a length above INT_MAX milliseconds (about 24.8 days) is
    // capped.
    mPosition->setRange(0, static_cast<int>(std::min<qint64>(length, INT_MAX)));
    // Twenty tick intervals; e.g. a 180000 ms length ticks every 9000 ms, and a length under 20 ms
    // would give 0, so it is raised to 1.
    mPosition->setTickInterval(std::max(1, mPosition->maximum() / 20));
    showPosition();
  });
  connect(mPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    // ended is only emitted while a file is held.
    if (status == QMediaPlayer::EndOfMedia && !mFile.isEmpty()) emit ended();
  });
  connect(mPlayer, &QMediaPlayer::errorOccurred, this,
          [this](QMediaPlayer::Error error, const QString& text) {
            // A NoError report is ignored; an error without text gets a general message.
            if (error == QMediaPlayer::NoError) return;
            mError = text.isEmpty() ? tr("The file cannot be played.") : text;
            update();
            emit failed(mError);
          });
  // Dragging the slider seeks once it is let go; a click moves it at once.
  connect(mPosition, &QSlider::sliderPressed, this, [this] { mSeeking = true; });
  // The value set by the drag is sought only on release, so a drag makes one seek instead of one
  // per move.
  connect(mPosition, &QSlider::sliderReleased, this, [this] {
    mSeeking = false;
    seek(mPosition->value());
  });
  connect(mPosition, &QSlider::actionTriggered, this, [this](int action) {
    // For a page click or key, actionTriggered fires before the value changes, so sliderPosition
    // already holds the new place; plain moves are left to the release above.
    if (action != QAbstractSlider::SliderMove) seek(mPosition->sliderPosition());
  });
  connect(mVolume, &QSlider::valueChanged, this, [this](int value) {
    // Slider 0..100 maps to the output's 0.0..1.0; e.g. 70 becomes 0.7.
    mAudio->setVolume(float(value) / 100.0F);
    emit volumeChanged();
  });
  connect(mAudio, &QAudioOutput::mutedChanged, this, &TMediaPane::volumeChanged);

  mSettle.setSingleShot(true);
  mSettle.setInterval(TMediaRules::kSettleMs);
  // The single shot starts playback once a selection has rested; play, pause, stop, release and a
  // new open all stop it first.
  connect(&mSettle, &QTimer::timeout, this, &TMediaPane::play);
}

TMediaPane::~TMediaPane() {
  // Nobody hears of a pane on its way out (the window around it may be
  // half gone).
  const QSignalBlocker quiet(this);
  // release() would otherwise emit stateChanged.
  release();
}

void TMediaPane::open(const QString& file, const QString& shownName, TMediaRules::TStart start) {
  // Stops a pending settle start and deletes the previous file's private copy before the new one
  // is taken.
  release();
  mFile = file;
  // An empty shownName falls back to the full path.
  mShownName = shownName.isEmpty() ? file : shownName;
  // A sound file names its song; a film (or a song without a tag) its file.
  TMusicTag tag;
  (void)TMusicTag::read(file, tag);
  mCaption = TMediaRules::caption(mShownName, tag);
  mPlayer->setSource(QUrl::fromLocalFile(file));
  // mFile and mCaption are set before opened is emitted, so its handlers read the new file.
  emit opened();
  switch (start) {
    case TMediaRules::TStart::Now:
      play();
      break;
    case TMediaRules::TStart::AfterSettle:
      // Only starts if nothing stops the timer within TMediaRules::kSettleMs.
      mSettle.start();
      break;
    case TMediaRules::TStart::Never:
      break;
  }
  // While stopped at 0 this shows " - ".
  showPosition();
  update();
}

void TMediaPane::release() {
  mSettle.stop();
  // The settle timer is stopped even when nothing is open; with no file the rest is skipped and no
  // stateChanged is emitted.
  if (mFile.isEmpty()) return;
  mPlayer->stop();
  // The player lets go of the source before a private copy is deleted from disk.
  mPlayer->setSource(QUrl());
  if (TMediaRules::isPrivateCopy(mFile)) QFile::remove(mFile);
  mFile.clear();
  mShownName.clear();
  mCaption = {};
  mError.clear();
  *mFrame = {};
  mFrameDrawn = false;
  mPlace = {};
  mPosition->setValue(0);
  mPositionText->setText(QStringLiteral(" - "));
  update();
  emit stateChanged();
}

void TMediaPane::play() {
  mSettle.stop();
  if (mFile.isEmpty()) return;
  // A new start clears an old error, so the panel stops showing it.
  mError.clear();
  mPlayer->play();
}

void TMediaPane::pause() {
  mSettle.stop();
  // Only a playing file is paused; a stopped one stays stopped rather than becoming paused.
  if (mPlayer->playbackState() == QMediaPlayer::PlayingState) mPlayer->pause();
}

void TMediaPane::stop() {
  mSettle.stop();
  mPlayer->stop();
}

void TMediaPane::rewind() {
  seek(0);
}

void TMediaPane::fastForward() {
  // Jumps to the end; with the length still unknown (0) nothing happens.
  if (mPlayer->duration() > 0) seek(mPlayer->duration());
}

void TMediaPane::seek(qint64 ms) {
  // A seek to the current place is skipped, the target is clamped to 0..duration and a stopped
  // player starts; e.g. with a 60000 ms length, seek(90000) goes to 60000 and seek(-500) to 0.
  if (mFile.isEmpty() || ms == mPlayer->position()) return;
  mPlayer->setPosition(std::clamp<qint64>(ms, 0, std::max<qint64>(0, mPlayer->duration())));
  if (mPlayer->playbackState() == QMediaPlayer::StoppedState) play();
}

bool TMediaPane::playing() const {
  return mPlayer->playbackState() == QMediaPlayer::PlayingState;
}

bool TMediaPane::paused() const {
  return mPlayer->playbackState() == QMediaPlayer::PausedState;
}

qint64 TMediaPane::position() const {
  return mPlayer->position();
}

qint64 TMediaPane::duration() const {
  return mPlayer->duration();
}

void TMediaPane::setLoop(bool on) {
  mPlayer->setLoops(on ? QMediaPlayer::Infinite : 1);
}

bool TMediaPane::hasVideo() const {
  return mFrame->isValid();
}

QSize TMediaPane::naturalSize() const {
  return mFrame->isValid() ? mFrame->size() : QSize();
}

QImage TMediaPane::frame() const {
  if (!mFrame->isValid()) return {};
  QVideoFrame copy = *mFrame;
  return copy.toImage();
}

void TMediaPane::setVideoFit(const TMediaRules::TVideoFit& fit) {
  mFit = fit;
  place();
}

TMediaRules::TVideoFit TMediaPane::fitOf(const TSettings& settings) {
  TMediaRules::TVideoFit fit;
  // A zoom of 0 or less in the settings means 100 %; the film starts at the default zoom.
  fit.defaultZoom = settings.defaultVideoZoom > 0 ? settings.defaultVideoZoom : 100;
  fit.zoom = fit.defaultZoom;
  fit.stretch = settings.videoStretch;
  fit.shrink = settings.videoShrink;
  return fit;
}

void TMediaPane::setBarShown(bool shown) {
  mBar->setHidden(!shown);
  place();
}

int TMediaPane::volume() const {
  return mVolume->value();
}

void TMediaPane::setVolume(int volume) {
  mVolume->setValue(std::clamp(volume, 0, 100));
}

bool TMediaPane::muted() const {
  return mAudio->isMuted();
}

void TMediaPane::setMuted(bool on) {
  mAudio->setMuted(on);
}

void TMediaPane::frameArrived(const QVideoFrame& frame) {
  // Invalid frames and frames arriving after release are dropped, so a cleared pane stays blank.
  if (!frame.isValid() || mFile.isEmpty()) return;
  // Only the first frame or a change of size needs the video placed again; otherwise only the
  // placed rectangle is repainted.
  const bool sized = mFrame->isValid() && mFrame->size() == frame.size();
  *mFrame = frame;
  if (!sized) place();
  update(mPlace.rect);
}

QRect TMediaPane::panel() const {
  // The panel is the widget less the shown bar; e.g. 600 high with a 30 px bar gives 570, never
  // below 0.
  const int bar = mBar->isHidden() ? 0 : mBar->height();
  return QRect(0, 0, width(), std::max(0, height() - bar));
}

void TMediaPane::place() {
  // Sound, or a film before its first frame, passes an empty natural size.
  mPlace = TMediaRules::placeVideo(naturalSize(), panel().size(), mFit);
  update();
}

void TMediaPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void TMediaPane::showPosition() {
  if (mFile.isEmpty()) return;
  const qint64 position = mPlayer->position();
  // The slider is left alone while the user drags it; the position is capped to the int range as
  // the slider's range is.
  if (!mSeeking) mPosition->setValue(static_cast<int>(std::min<qint64>(position, INT_MAX)));
  // Stopped at the start reads " - " as a closed pane does.
  const QString text = mPlayer->playbackState() == QMediaPlayer::StoppedState && position == 0
                           ? QStringLiteral(" - ")
                           : TMediaRules::progressText(position, mPlayer->duration());
  mPositionText->setText(text);
  // A sound pane repaints because its caption shows the position; a film repaints as frames
  // arrive.
  if (!hasVideo()) update();
  emit positionChanged(text);
}

void TMediaPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = panel();
  painter.fillRect(area, Qt::black);
  if (mFile.isEmpty()) return;
  if (mFrame->isValid() && !mPlace.rect.isEmpty()) {
    const QImage image = frame();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(mPlace.rect, image);
    // std::exchange returns the old flag and sets it, so only the first frame drawn after an open
    // queues firstFrameShown; queued, its listeners run after this paint has finished.
    if (!std::exchange(mFrameDrawn, true))
      QMetaObject::invokeMethod(this, &TMediaPane::firstFrameShown, Qt::QueuedConnection);
    return;
  }
  // Sound: the caption in large white text at a quarter of the height, the
  // fields below the centre.
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  // Titles of 60 characters or more use 11 points instead of 14.
  font.setPointSize(mCaption.title.size() >= 60 ? 11 : 14);
  painter.setFont(font);
  const QString position = mPositionText->text().trimmed();
  QString title = mError.isEmpty() ? mCaption.title : mCaption.title + u'\n' + mError;
  // The position is shown only without an error and while it is not " - "; e.g. "Song\n(1:23 /
  // 4:56)".
  if (mError.isEmpty() && position != QStringLiteral("-")) title += QStringLiteral("\n(") + position + u')';
  // Inset 8 px at each side and starting 40 px above a quarter of the height; e.g. a 600 px panel
  // puts the top at 110.
  const QRect titleArea(area.left() + 8, area.top() + area.height() / 4 - 40, area.width() - 16, 150);
  painter.drawText(titleArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);
  if (mCaption.info.isEmpty()) return;
  font.setPointSize(8);
  painter.setFont(font);
  // Starts 40 px below the centre; e.g. 340 in a 600 px panel.
  const QRect infoArea(area.left() + 8, area.top() + area.height() / 2 + 40, area.width() - 16, 160);
  painter.drawText(infoArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, mCaption.info);
}
