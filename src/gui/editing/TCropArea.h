#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPolygon>
#include <QRect>
#include <QWidget>

// The crop dialog's picture with the area to keep: a rectangle or an
// ellipse with grips at its corners and edges (dragging inside moves it,
// outside draws a new one), a polygon of clicked corners (a click near the
// first one closes it; the next click starts another), or the region of one
// colour around a clicked pixel. The part outside can be greyed. The
// picture is shown at a scale (1: full size).
class TCropArea final : public QWidget {
  Q_OBJECT
 public:
  enum class TShape { Rectangular, Elliptical, Polygon, AutoColour };

  explicit TCropArea(const QImage& picture, QWidget* parent = nullptr);

  void setScale(double scale);
  double scale() const { return mScale; }
  void setShape(TShape shape);
  TShape shape() const { return mShape; }
  void setGreyed(bool greyed);
  // The width to height ratio a rectangle keeps while dragged (longer over
  // shorter side; 0: free); a new ratio reshapes the rectangle at once.
  void setRatio(double ratio);

  // The bounding rectangle of the area, in the picture's pixels (empty: none).
  QRect area() const;
  // Sets a rectangle or ellipse (clipped to the picture).
  void setArea(const QRect& area);
  // The pixels kept when the area is not a rectangle (null for a rectangle).
  QImage mask() const;

  QSize sizeHint() const override;

 signals:
  void areaChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The grip under a point on the widget: the edges it moves (none: not on a grip).
  Qt::Edges gripAt(const QPoint& at) const;
  QPoint toPicture(const QPoint& at) const;
  QRectF onScreen(const QRect& rect) const;
  QPainterPath outline() const;
  // The overlay of a colour region at the shown size.
  void makeShade();

  QImage mPicture;
  QImage mShown;  // at the scale shown
  QImage mShade;
  double mScale = 1;
  TShape mShape = TShape::Rectangular;
  bool mGreyed = true;
  double mRatio = 0;
  QRect mRect;
  QPolygon mPolygon;
  bool mPolygonClosed = false;
  QImage mColourMask;
  // A drag: the grip's edges (all four: moving the whole area), where it began.
  Qt::Edges mDragging;
  QPoint mDragFrom;
  QRect mDragStart;
};
