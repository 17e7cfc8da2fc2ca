/*
 * Shows one picture in a scroll area at a zoom in percent, with the scroll bars covering the part
 * of the zoomed picture outside the pane. The zoom is either fitted, recomputed by refit() for
 * each new picture and each resize, or set by the user through setZoom() or Ctrl and the wheel;
 * applyZoom() keeps the picture point under an anchor in place. Below 100 % a cached scaled pixmap
 * is drawn, otherwise only the visible part, with smoothing held back for a moment after user zoom
 * steps at some qualities. A change of picture can be animated: prepareTransition() grabs the
 * pane, the caller changes the picture, and runTransition() grabs the result and blends the two on
 * timer ticks. The mouse pans, selects a rectangle in picture pixels, wakes a hidden pointer and
 * reports the edge bands.
 */
#include "TPictureView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinZoom = 1.0;
constexpr double kMaxZoom = 80000.0;  // 10,000 % of a picture decoded at 1/8
constexpr double kWheelStep = 1.25;
// After a user zoom step, smooth drawing waits this long, restarted by each further step.
constexpr int kRefineDelayMs = 150;
// A hidden pointer ignores the first moves and then wakes once it leaves a square of this
// half-width around where it settled.
constexpr int kPointerIgnoredMoves = 5;
constexpr int kPointerWakeDistance = 20;
// Height in pixels of the top and bottom bands reported by pointerBandsChanged.
constexpr int kTopBand = 13;
constexpr int kBottomBand = 10;
// One transition frame every 15 ms, about 66 per second.
constexpr int kTransitionFrameMs = 15;

}  // namespace

TPictureView::TPictureView(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Tracking sends moves without a button, which the pointer waking and the bands need.
  viewport()->setMouseTracking(true);
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
  mRefine.setSingleShot(true);
  mRefine.setInterval(kRefineDelayMs);
  connect(&mRefine, &QTimer::timeout, this, [this] {
    // The settle time is over: the next paint draws smoothly again.
    mSettling = false;
    viewport()->update();
  });
  mTransitionTimer.setInterval(kTransitionFrameMs);
  // A precise timer keeps the frames of a transition evenly spaced.
  mTransitionTimer.setTimerType(Qt::PreciseTimer);
  connect(&mTransitionTimer, &QTimer::timeout, this, &TPictureView::transitionStep);
}

void TPictureView::prepareTransition() {
  finishTransition();
  // A running change is ended first; the grab is converted to RGB32 so it matches the second grab
  // in runTransition.
  mTransitionFrom = viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void TPictureView::runTransition(const TTransition& transition) {
  // Without a prepared grab there is nothing to blend from.
  if (mTransitionFrom.isNull()) return;
  QImage from = std::move(mTransitionFrom);
  mTransitionFrom = {};
  // No draw function, no duration or no picture: the grab is dropped and the new state simply
  // shown.
  if (!transition.draw || transition.durationMs <= 0 || mImage.isNull()) {
    viewport()->update();
    return;
  }
  // The pane as it will stand once the change is over.
  mTransitionTo = viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Both grabs must be the same size for the blend; otherwise the change is dropped.
  if (mTransitionTo.size() != from.size()) {
    mTransitionTo = {};
    viewport()->update();
    return;
  }
  mTransition = transition;
  mTransitionFrame = from;
  // The grab is kept, since each transitionStep blends from it.
  mTransitionFrom = std::move(from);
  mTransitionClock.start();
  mTransitionTimer.start();
  // The first frame is drawn at once, not one tick later.
  transitionStep();
}

void TPictureView::transitionStep() {
  // t runs from 0 to 1 with elapsed time; e.g. 150 ms into a 300 ms change gives 0.5. The last
  // step draws t = 1 before clearing.
  const double t = std::min(1.0, static_cast<double>(mTransitionClock.elapsed()) / mTransition.durationMs);
  mTransition.draw(mTransitionFrom, mTransitionTo, t, mTransitionFrame);
  viewport()->update();
  if (t >= 1.0) finishTransition();
}

void TPictureView::finishTransition() {
  // With no timer running this does nothing, so a grab prepared and waiting for runTransition
  // survives setImage.
  if (!mTransitionTimer.isActive()) return;
  mTransitionTimer.stop();
  abandonTransition();
}

void TPictureView::abandonTransition() {
  mTransitionFrom = {};
  mTransitionTo = {};
  mTransitionFrame = {};
  viewport()->update();
}

double TPictureView::fitZoom(const QSize& picture, const QSize& pane, bool stretch, bool shrink) {
  // Empty sizes fall back to 100 %.
  if (picture.isEmpty() || pane.isEmpty()) return 100.0;
  const double ratio = 100.0 * std::min(static_cast<double>(pane.width()) / picture.width(),
                                        static_cast<double>(pane.height()) / picture.height());
  const bool larger = picture.width() > pane.width() || picture.height() > pane.height();
  // A picture larger than the pane on either side follows shrink, a smaller one stretch; e.g.
  // 4000×3000 in 1000×1000 gives 25 % if shrinking, and 500×250 there gives 200 % if stretching,
  // else 100 %.
  if (larger ? shrink : stretch) return ratio;
  return 100.0;
}

void TPictureView::setImage(const QImage& image) {
  finishTransition();
  // Kept in the form the screen draws: every paint would convert it otherwise.
  const QImage::Format drawn =
      image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  // Converted only when the format differs.
  mImage = image.format() == drawn ? image : image.convertToFormat(drawn);
  mMessage.clear();
  // The cached reduced copy and the selection belong to the previous picture.
  mReduced = {};
  mSelection = {};
  mSettling = false;
  // In fit mode the zoom is recomputed for the new size; otherwise the user's zoom is kept and
  // only the bar ranges follow.
  if (mFitting)
    refit();
  else
    updateScrollBars();
  viewport()->update();
}

void TPictureView::setMessage(const QString& text) {
  finishTransition();
  // A message (a read that failed) takes the place of a prepared change.
  if (!text.isEmpty()) abandonTransition();
  mImage = {};
  mReduced = {};
  mSelection = {};
  mMessage = text;
  updateScrollBars();
  viewport()->update();
}

void TPictureView::setFit(bool stretch, bool shrink) {
  mStretch = stretch;
  mShrink = shrink;
  mFitting = true;
  refit();
}

void TPictureView::setZoom(double percent) {
  // Leaving fit mode keeps this zoom through later resizes and new pictures.
  mStretch = false;
  mShrink = false;
  mFitting = false;
  applyZoom(percent, false, QPointF(viewport()->rect().center()));
}

QSize TPictureView::drawnSize() const {
  if (mImage.isNull()) return {};
  // Zoom is in device pixels, so 100 % is one picture pixel per screen pixel; e.g. 2000 px wide at
  // 50 % with a ratio of 2 gives 500 logical pixels. Each side is at least 1.
  const double factor = mZoom / 100.0 / devicePixelRatioF();
  return {std::max(1, static_cast<int>(std::lround(mImage.width() * factor))),
          std::max(1, static_cast<int>(std::lround(mImage.height() * factor)))};
}

void TPictureView::setQuality(int quality) {
  // A negative quality is taken as 0, which never smooths.
  mQuality = std::max(quality, 0);
  viewport()->update();
}

void TPictureView::setFilterEnabled(bool on) {
  mFilterOn = on;
  viewport()->update();
}

void TPictureView::select(const QRect& rect) {
  // The selection is clipped to the picture.
  mSelection = rect.intersected(mImage.rect());
  viewport()->update();
  emit selectionChanged(mSelection);
}

void TPictureView::clearSelection() {
  // An empty selection emits nothing.
  if (mSelection.isEmpty()) return;
  mSelection = {};
  viewport()->update();
  emit selectionChanged(mSelection);
}

void TPictureView::hidePointerUntilMoved() {
  mPointerHidden = true;
  // Starting at -5, the first four moves are ignored, the fifth marks the place, and a later move
  // farther than 20 px from it in x or y shows the pointer again.
  mPointerMoves = -kPointerIgnoredMoves;
  viewport()->setCursor(Qt::BlankCursor);
}

void TPictureView::applyZoom(double percent, bool fromFit, const QPointF& anchor) {
  // Clamped to 1..80000 %.
  percent = std::clamp(percent, kMinZoom, kMaxZoom);
  // Taken with the old zoom and origin, before they change.
  const QPointF fixed = toPicture(anchor);
  const bool changed = std::abs(percent - mZoom) > 1e-9;
  mZoom = percent;
  // The ranges are updated before the values are set, so the values are not clamped to the old
  // ranges.
  updateScrollBars();
  // The point of the picture under the anchor stays there.
  const double factor = mZoom / 100.0 / devicePixelRatioF();
  // Scroll value = picture point × new factor − anchor; e.g. point x 400 at factor 2 is 800, and
  // with the anchor at 300 the bar goes to 500. A picture that fits is centred by origin and its
  // range clamps this to 0.
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(fixed.x() * factor - anchor.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(fixed.y() * factor - anchor.y())));
  // Only a user zoom that changed at quality 1 or 3 draws fast for a moment; fitted zooms never
  // do.
  if (changed && !fromFit && (mQuality == 1 || mQuality == 3)) {
    mSettling = true;
    mRefine.start();
  }
  viewport()->update();
  if (changed) emit zoomChanged(mZoom);
}

void TPictureView::refit() {
  if (mImage.isNull()) return;
  // The pane is measured in device pixels so it compares with picture pixels; e.g. a 500 px pane
  // at ratio 2 fits a 1000 px picture at 100 %.
  const QSize pane = viewport()->size() * devicePixelRatioF();
  applyZoom(fitZoom(mImage.size(), pane, mStretch, mShrink), true, QPointF(viewport()->rect().center()));
}

void TPictureView::updateScrollBars() {
  const QSize drawn = drawnSize();
  const QSize pane = viewport()->size();
  // The range is what the zoomed picture exceeds the pane by, 0 when it fits; a single step is a
  // twentieth of the pane, at least 1.
  horizontalScrollBar()->setRange(0, std::max(0, drawn.width() - pane.width()));
  verticalScrollBar()->setRange(0, std::max(0, drawn.height() - pane.height()));
  horizontalScrollBar()->setPageStep(pane.width());
  verticalScrollBar()->setPageStep(pane.height());
  horizontalScrollBar()->setSingleStep(std::max(pane.width() / 20, 1));
  verticalScrollBar()->setSingleStep(std::max(pane.height() / 20, 1));
}

QPointF TPictureView::origin() const {
  const QSize drawn = drawnSize();
  const QSize pane = viewport()->size();
  // A picture smaller than the pane is centred; a larger one follows the bars.
  const double x =
      drawn.width() < pane.width() ? (pane.width() - drawn.width()) / 2.0 : -horizontalScrollBar()->value();
  const double y =
      drawn.height() < pane.height() ? (pane.height() - drawn.height()) / 2.0 : -verticalScrollBar()->value();
  return {x, y};
}

QPointF TPictureView::toPicture(const QPointF& at) const {
  const double factor = mZoom / 100.0 / devicePixelRatioF();
  // The inverse of toPane: pane point minus origin, divided by the scale.
  return (at - origin()) / factor;
}

QRectF TPictureView::toPane(const QRect& pictureRect) const {
  const double factor = mZoom / 100.0 / devicePixelRatioF();
  return {origin() + QPointF(pictureRect.topLeft()) * factor, QSizeF(pictureRect.size()) * factor};
}

bool TPictureView::smoothNow() const {
  // Never smooth with the filter off or quality 0; otherwise smooth except while settling after a
  // zoom step.
  if (!mFilterOn || mQuality <= 0) return false;
  return !mSettling;
}

const QPixmap& TPictureView::reducedCopy() {
  const bool smooth = smoothNow();
  // Rebuilt only when the zoom or the smoothing changed, or after setImage or setMessage cleared
  // it.
  if (mReduced.isNull() || mReducedZoom != mZoom || mReducedSmooth != smooth) {
    const qreal ratio = devicePixelRatioF();
    // Scaled in device pixels and tagged with the ratio, so it is drawn at drawnSize in logical
    // pixels.
    mReduced = QPixmap::fromImage(mImage.scaled(drawnSize() * ratio, Qt::IgnoreAspectRatio,
                                                smooth ? Qt::SmoothTransformation : Qt::FastTransformation));
    mReduced.setDevicePixelRatio(ratio);
    mReducedZoom = mZoom;
    mReducedSmooth = smooth;
  }
  return mReduced;
}

void TPictureView::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event)
  QPainter painter(viewport());
  // A change runs, or the pane waits for the picture that changes it.
  if (transitionRunning()) {
    // While a change runs only its blended frame is shown.
    painter.drawImage(0, 0, mTransitionFrame);
    return;
  }
  if (!mTransitionFrom.isNull() && mImage.isNull() && mMessage.isEmpty()) {
    // A grab prepared before the picture was cleared stands in until the new picture or a message
    // arrives.
    painter.drawImage(0, 0, mTransitionFrom);
    return;
  }
  if (mImage.isNull()) {
    if (mMessage.isEmpty()) return;
    // drawText never reads markup: a file name is shown as it is.
    painter.setPen(palette().color(QPalette::BrightText));
    painter.drawText(viewport()->rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                     mMessage);
    return;
  }
  const QRectF target(origin(), QSizeF(drawnSize()));
  if (mZoom < 100.0) {
    // Below 100 % the cached copy is drawn whole.
    painter.drawPixmap(target.topLeft(), reducedCopy());
  } else {
    // Enlarged: only the part in the pane is drawn.
    const QRectF shown = target.intersected(QRectF(viewport()->rect()));
    if (!shown.isEmpty()) {
      const double factor = target.width() / mImage.width();
      // The visible part is mapped back into picture pixels; e.g. at factor 4 a part starting 100
      // px right of the picture's left edge reads from picture x 25.
      const QRectF source((shown.topLeft() - target.topLeft()) / factor, shown.size() / factor);
      painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothNow());
      painter.drawImage(shown, mImage, source);
    }
  }
  if (!mSelection.isEmpty()) {
    const QRectF box = toPane(mSelection);
    // White solid under black dashes keeps the box visible on light and dark pictures.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    painter.drawRect(box);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(box);
  }
}

void TPictureView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A resize ends a running change, whose grabs no longer match the pane.
  finishTransition();
  if (mFitting)
    refit();
  else
    updateScrollBars();
}

void TPictureView::wheelEvent(QWheelEvent* event) {
  // Without Ctrl, or without a picture, the wheel scrolls as usual.
  if (!(event->modifiers() & Qt::ControlModifier) || mImage.isNull()) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // One notch is 120 units: up multiplies the zoom by 1.25 (100 becomes 125), down divides by it;
  // finer devices give fractions of a step.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  mStretch = false;
  mShrink = false;
  mFitting = false;
  applyZoom(mZoom * std::pow(kWheelStep, steps), false, event->position());
  event->accept();
}

void TPictureView::mousePressEvent(QMouseEvent* event) {
  if (mImage.isNull()) return;
  // Middle always pans; left pans only when the picture can scroll and Shift is up, and otherwise
  // selects.
  const bool scrollable = horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
  mDragStart = event->position().toPoint();
  if (event->button() == Qt::MiddleButton ||
      (event->button() == Qt::LeftButton && scrollable && !(event->modifiers() & Qt::ShiftModifier))) {
    mDrag = Drag::Pan;
    viewport()->setCursor(Qt::ClosedHandCursor);
  } else if (event->button() == Qt::LeftButton) {
    mDrag = Drag::Select;
    mSelectStart = toPicture(event->position());
  }
}

void TPictureView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (mPointerHidden) {
    if (mPointerMoves < -1) {
      ++mPointerMoves;
    } else if (mPointerMoves == -1) {
      mPointerMark = at;
      mPointerMoves = 0;
    } else if (std::abs(at.x() - mPointerMark.x()) > kPointerWakeDistance ||
               std::abs(at.y() - mPointerMark.y()) > kPointerWakeDistance) {
      mPointerHidden = false;
      viewport()->unsetCursor();
    }
  }
  const bool top = at.y() < kTopBand;
  const bool bottom = at.y() > viewport()->height() - kBottomBand;
  // The signal is only emitted when a band is entered or left.
  if (top != mTopBand || bottom != mBottomBand) {
    mTopBand = top;
    mBottomBand = bottom;
    emit pointerBandsChanged(top, bottom);
  }
  if (mDrag == Drag::Pan) {
    // The bars move against the pointer, and the start follows it so each move counts once.
    const QPoint moved = at - mDragStart;
    mDragStart = at;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
  } else if (mDrag == Drag::Select) {
    const QPointF end = toPicture(event->position());
    const QRect picture = mImage.rect();
    // Normalised so a drag left or up works, widened to whole pixels and clipped to the picture.
    mSelection = QRectF(mSelectStart, end).normalized().toAlignedRect().intersected(picture);
    viewport()->update();
  }
}

void TPictureView::mouseReleaseEvent(QMouseEvent* event) {
  const Drag drag = std::exchange(mDrag, Drag::None);
  if (drag == Drag::Pan) {
    // A hidden pointer keeps the blank cursor.
    if (!mPointerHidden) viewport()->unsetCursor();
    return;
  }
  if (drag != Drag::Select) return;
  // A click without a drag drops the selection.
  if ((event->position().toPoint() - mDragStart).manhattanLength() < 3) mSelection = {};
  viewport()->update();
  emit selectionChanged(mSelection);
}

void TPictureView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

void TPictureView::scrollContentsBy(int dx, int dy) {
  Q_UNUSED(dx)
  Q_UNUSED(dy)
  finishTransition();
  viewport()->update();
}
