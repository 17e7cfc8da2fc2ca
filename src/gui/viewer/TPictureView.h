#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <functional>

// The viewer's picture pane: draws one picture at a zoom, scrolls it with the
// scroll bars or by dragging, fits it to the pane when asked (large pictures
// shrunk, small ones stretched), draws a selection rectangle and resamples
// smoothly. Without a picture it shows a message, as plain text. One picture
// may replace another through a transition effect.
//
// The zoom is the view's own: percent of the pixels of the image it was
// given. What the user sees as the zoom of the file (a picture decoded at a
// reduced scale) is the owner's to work out.
class TPictureView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TPictureView(QWidget* parent = nullptr);

  // The zoom at which a picture of that size is drawn in a pane of that size
  // under the fit rules: shrink reduces a picture larger than the pane, in
  // either direction, to fit it; stretch enlarges one that fits to fill it;
  // otherwise 100. Keeps the picture's proportions.
  static double fitZoom(const QSize& picture, const QSize& pane, bool stretch, bool shrink);

  // A new picture: the selection goes, the fit rules in force stay.
  void setImage(const QImage& image);
  const QImage& image() const { return mImage; }
  // Empties the pane and shows text (never read as markup) instead.
  void setMessage(const QString& text);
  const QString& message() const { return mMessage; }
  void clearPicture() { setMessage({}); }

  // Fits the picture to the pane from now on (and after every resize). Both
  // off draws it at 100 %.
  void setFit(bool stretch, bool shrink);
  bool autoStretch() const { return mStretch; }
  bool autoShrink() const { return mShrink; }
  // A fixed zoom in percent; the fit rules are off until setFit.
  void setZoom(double percent);
  double zoom() const { return mZoom; }
  // The size the picture takes on screen, in the pane's pixels.
  QSize drawnSize() const;

  // Resampling: 0 none, 1 and 2 linear, 3 and above the finest. At 1 and 3
  // a zoom that is still changing is drawn fast and refined a moment later.
  void setQuality(int quality);
  // The filter is off until set on again (a full-screen switch).
  void setFilterEnabled(bool on);

  // The selected part of the picture, in the picture's own pixels; empty when none.
  QRect selection() const { return mSelection; }
  // Selects rect (clipped to the picture), as a drag over it would.
  void select(const QRect& rect);
  void clearSelection();

  // A change of picture through an effect: draw(from, to, t, frame) paints
  // into frame the moment t in [0, 1] of the change from the pane as it
  // was to the pane with the new picture, over durationMs.
  struct TTransition {
    std::function<void(const QImage& from, const QImage& to, double t, QImage& frame)> draw;
    int durationMs = 0;
  };
  // Keeps what the pane shows now, and keeps showing it until the new
  // picture is set; runTransition() then changes to it through the effect.
  // Without a new picture (a failed read), abandonTransition() lets it go.
  void prepareTransition();
  void runTransition(const TTransition& transition);
  void abandonTransition();
  bool transitionPrepared() const { return !mTransitionFrom.isNull(); }
  bool transitionRunning() const { return mTransitionTimer.isActive(); }
  // Ends a running change at once, on the new picture.
  void finishTransition();

  // Hides the pointer over the pane until the mouse has clearly moved.
  void hidePointerUntilMoved();
  bool pointerHidden() const { return mPointerHidden; }

 signals:
  // Any change of the zoom: fit, command, wheel.
  void zoomChanged(double percent);
  void selectionChanged(const QRect& selection);
  void doubleClicked();
  // The pointer entered or left the top or the bottom band of the pane.
  void pointerBandsChanged(bool top, bool bottom);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  enum class Drag { None, Pan, Select };
  void applyZoom(double percent, bool fromFit, const QPointF& anchor);
  void refit();
  void updateScrollBars();
  // Where the picture's top-left is drawn, in pane coordinates.
  QPointF origin() const;
  QPointF toPicture(const QPointF& at) const;
  QRectF toPane(const QRect& pictureRect) const;
  bool smoothNow() const;
  // The picture drawn at the zoom, when it is drawn smaller than itself.
  const QPixmap& reducedCopy();

  void transitionStep();

  QImage mImage;
  QString mMessage;
  QImage mTransitionFrom;
  QImage mTransitionTo;
  QImage mTransitionFrame;
  TTransition mTransition;
  QElapsedTimer mTransitionClock;
  QTimer mTransitionTimer;
  double mZoom = 100.0;
  bool mStretch = false;
  bool mShrink = false;
  bool mFitting = false;  // the zoom follows the pane
  int mQuality = 1;
  bool mFilterOn = true;
  bool mSettling = false;  // the zoom just changed: refine later
  QTimer mRefine;
  QPixmap mReduced;
  double mReducedZoom = 0;
  bool mReducedSmooth = false;
  QRect mSelection;
  Drag mDrag = Drag::None;
  QPoint mDragStart;
  QPointF mSelectStart;
  bool mPointerHidden = false;
  int mPointerMoves = 0;
  QPoint mPointerMark;
  bool mTopBand = false;
  bool mBottomBand = false;
};
