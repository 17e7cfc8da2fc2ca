/*
 * A widget for marking a crop area on a scaled picture, as a rectangle or ellipse with eight
 * grips, a polygon built click by click, or a colour region found from one click. Mouse positions
 * are turned into picture coordinates and stored that way, and outline and onScreen scale them
 * back for painting. area gives the picture-space bounds, and mask gives the shape for every kind
 * except rectangles. The scaled picture and the colour shade are cached and rebuilt when the
 * scale, shape, greying or colour region changes, and every change emits areaChanged.
 */
#include "TCropArea.h"

#include "imaging/TImageEffects.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace {

constexpr int kGrip = 7;           // side of a grip, screen pixels
// This distance is in screen pixels, like the grips.
constexpr int kReach = 6;          // how near a click must be to a grip or first corner
constexpr int kColourTolerance = 32;
const QColor kGrey(128, 128, 128, 170);

// The eight grips: the edges each moves, with its place on the rectangle.
struct TGrip {
  Qt::Edges edges;
  double x;  // 0 left, 0.5 centre, 1 right
  double y;
};
// The grips run clockwise from the top-left. gripAt returns the first one within reach, so on a
// tiny rectangle with overlapping grips the corner listed first wins.
constexpr std::array<TGrip, 8> kGrips = {{
    {Qt::TopEdge | Qt::LeftEdge, 0, 0},
    {Qt::TopEdge, 0.5, 0},
    {Qt::TopEdge | Qt::RightEdge, 1, 0},
    {Qt::RightEdge, 1, 0.5},
    {Qt::BottomEdge | Qt::RightEdge, 1, 1},
    {Qt::BottomEdge, 0.5, 1},
    {Qt::BottomEdge | Qt::LeftEdge, 0, 1},
    {Qt::LeftEdge, 0, 0.5},
}};
constexpr Qt::Edges kAllEdges = Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge;

// The edges that stay while the others are dragged.
Qt::Edges opposite(Qt::Edges dragged) {
  // For example, dragging Top and Left fixes Bottom and Right, which snapToRatio keeps in place
  // while dragging.
  Qt::Edges fixed;
  if (dragged.testFlag(Qt::LeftEdge)) fixed |= Qt::RightEdge;
  if (dragged.testFlag(Qt::RightEdge)) fixed |= Qt::LeftEdge;
  if (dragged.testFlag(Qt::TopEdge)) fixed |= Qt::BottomEdge;
  if (dragged.testFlag(Qt::BottomEdge)) fixed |= Qt::TopEdge;
  return fixed;
}

// The mask is read one byte per pixel. Each marked pixel is united into the bounds, and the result
// is an empty rectangle when nothing is marked.
QRect markedBounds(const QImage& mask) {
  QRect bounds;
  for (int y = 0; y < mask.height(); ++y) {
    const uchar* line = mask.constScanLine(y);
    for (int x = 0; x < mask.width(); ++x)
      if (line[x] != 0) bounds |= QRect(x, y, 1, 1);
  }
  return bounds;
}

}  // namespace

TCropArea::TCropArea(const QImage& picture, QWidget* parent) : QWidget(parent), mPicture(picture) {
  setObjectName(QStringLiteral("imgCropArea"));
  setCursor(Qt::CrossCursor);
  setScale(1);
}

void TCropArea::setScale(double scale) {
  // A scale of zero or less falls back to 1.
  mScale = scale > 0 ? scale : 1;
  // The fixed size must be set before makeShade, which scales the shade to size(). For example,
  // 800x600 at 0.5 gives 400x300.
  setFixedSize(sizeHint());
  // Scaled once here, not at every paint of a drag.
  mShown = mScale == 1 ? mPicture
                       : mPicture.scaled(sizeHint(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  makeShade();
  update();
}

void TCropArea::makeShade() {
  mShade = QImage();
  // The shade is kept only for a found colour region. Otherwise it is cleared, so paintEvent skips
  // it.
  if (mShape != TShape::AutoColour || mColourMask.isNull()) return;
  // The region found: the rest greyed, or else the region tinted.
  QImage shade(mColourMask.size(), QImage::Format_ARGB32_Premultiplied);
  shade.fill(Qt::transparent);
  const QRgb grey = qPremultiply(kGrey.rgba());
  const QRgb tint = qPremultiply(qRgba(0, 0, 160, 90));
  for (int y = 0; y < shade.height(); ++y) {
    const uchar* marked = mColourMask.constScanLine(y);
    auto* out = reinterpret_cast<QRgb*>(shade.scanLine(y));
    for (int x = 0; x < shade.width(); ++x)
      if ((marked[x] == 0) == mGreyed) out[x] = mGreyed ? grey : tint;
  }
  // The shade is built at picture size and stretched to the widget. Fast scaling keeps the mask's
  // hard edges.
  mShade = shade.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void TCropArea::setShape(TShape shape) {
  // Choosing the same shape keeps the current marking.
  if (shape == mShape) return;
  mShape = shape;
  // A new shape drops the polygon and colour region, while mRect is kept for the rectangle and
  // ellipse.
  mPolygon.clear();
  mPolygonClosed = false;
  mColourMask = QImage();
  makeShade();
  update();
  emit areaChanged();
}

void TCropArea::setGreyed(bool greyed) {
  mGreyed = greyed;
  makeShade();
  update();
}

void TCropArea::setRatio(double ratio) {
  mRatio = ratio;
  // A ratio of zero or less means free. A positive ratio is applied at once only to an existing
  // rectangle.
  if (mRatio > 0 && mShape == TShape::Rectangular && !mRect.isEmpty()) {
    mRect = TImageEffects::snapToRatio(mRect, mRatio, mPicture.size());
    update();
    emit areaChanged();
  }
}

QRect TCropArea::area() const {
  switch (mShape) {
    case TShape::Rectangular:
    case TShape::Elliptical:
      return mRect.intersected(mPicture.rect());
    case TShape::Polygon:
      // Fewer than three corners give no area. A polygon does not need to be closed to count.
      return mPolygon.size() >= 3 ? mPolygon.boundingRect().intersected(mPicture.rect()) : QRect();
    case TShape::AutoColour:
      return mColourMask.isNull() ? QRect() : markedBounds(mColourMask);
  }
  return {};
}

void TCropArea::setArea(const QRect& area) {
  mRect = area.intersected(mPicture.rect());
  update();
  emit areaChanged();
}

QImage TCropArea::mask() const {
  switch (mShape) {
    case TShape::Rectangular:
      // A rectangle needs no mask, because area alone describes the crop.
      return {};
    case TShape::Elliptical:
    case TShape::Polygon: {
      // The mask is built at picture size from picture coordinates, so it does not depend on the
      // scale.
      if (area().isEmpty()) return {};
      QPainterPath shape;
      if (mShape == TShape::Elliptical)
        shape.addEllipse(QRectF(mRect));
      else
        shape.addPolygon(QPolygonF(mPolygon));
      shape.closeSubpath();
      return TImageEffects::shapeMask(mPicture.size(), shape);
    }
    case TShape::AutoColour:
      return mColourMask;
  }
  return {};
}

QSize TCropArea::sizeHint() const {
  // A very small scale is clamped to at least 1x1.
  return (QSizeF(mPicture.size()) * mScale).toSize().expandedTo(QSize(1, 1));
}

QPoint TCropArea::toPicture(const QPoint& at) const {
  // Division truncates and clamps into the picture, so a drag beyond the widget lands on the edge
  // pixel. For example, at scale 2, x 15 gives 7.
  return QPoint(qBound(0, static_cast<int>(at.x() / mScale), mPicture.width() - 1),
                qBound(0, static_cast<int>(at.y() / mScale), mPicture.height() - 1));
}

QRectF TCropArea::onScreen(const QRect& rect) const {
  return QRectF(rect.x() * mScale, rect.y() * mScale, rect.width() * mScale, rect.height() * mScale);
}

QPainterPath TCropArea::outline() const {
  QPainterPath path;
  switch (mShape) {
    case TShape::Rectangular:
      if (!mRect.isEmpty()) path.addRect(onScreen(mRect));
      break;
    case TShape::Elliptical:
      if (!mRect.isEmpty()) path.addEllipse(onScreen(mRect));
      break;
    case TShape::Polygon: {
      QPolygonF corners;
      for (const QPoint& corner : mPolygon) corners << QPointF(corner) * mScale;
      path.addPolygon(corners);
      // An open polygon is drawn as a line of corners until it is closed.
      if (mPolygonClosed) path.closeSubpath();
      break;
    }
    case TShape::AutoColour:
      break;
  }
  return path;
}

Qt::Edges TCropArea::gripAt(const QPoint& at) const {
  // Grips exist only on a non-empty rectangle or ellipse.
  if (mRect.isEmpty() || (mShape != TShape::Rectangular && mShape != TShape::Elliptical)) return {};
  const QRectF shown = onScreen(mRect);
  for (const TGrip& grip : kGrips) {
    const QPointF centre(shown.left() + grip.x * shown.width(), shown.top() + grip.y * shown.height());
    if (std::abs(centre.x() - at.x()) <= kReach && std::abs(centre.y() - at.y()) <= kReach) return grip.edges;
  }
  return {};
}

void TCropArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, mShown);
  if (mShape == TShape::AutoColour) {
    if (!mShade.isNull()) painter.drawImage(0, 0, mShade);
    return;
  }
  const QPainterPath path = outline();
  if (path.isEmpty()) return;
  // The outside is greyed only for a complete shape, never for a polygon still being drawn.
  if (mGreyed && (mShape != TShape::Polygon || mPolygonClosed)) {
    QPainterPath outside;
    outside.addRect(rect());
    painter.fillPath(outside.subtracted(path), kGrey);
  }
  painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
  painter.drawPath(path);
  if (mShape == TShape::Rectangular || mShape == TShape::Elliptical) {
    const QRectF shown = onScreen(mRect);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    for (const TGrip& grip : kGrips)
      painter.drawRect(QRectF(shown.left() + grip.x * shown.width() - kGrip / 2.0,
                              shown.top() + grip.y * shown.height() - kGrip / 2.0, kGrip, kGrip));
  }
}

void TCropArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  const QPoint point = toPicture(at);
  switch (mShape) {
    case TShape::Rectangular:
    case TShape::Elliptical:
      mDragFrom = point;
      mDragStart = mRect;
      mDragging = gripAt(at);
      // A press inside the area but on no grip moves the whole area. A press outside starts a new
      // 1x1 area that grows from its bottom-right.
      if (!mDragging && mRect.contains(point)) {
        mDragging = kAllEdges;  // the whole area moves
      } else if (!mDragging) {
        mRect = mDragStart = QRect(point, QSize(1, 1));
        mDragging = Qt::RightEdge | Qt::BottomEdge;
      }
      break;
    case TShape::Polygon:
      // A click after the polygon was closed, or on an empty one, starts a new polygon.
      if (mPolygonClosed || mPolygon.isEmpty()) {
        mPolygon = {point};
        mPolygonClosed = false;
      } else if (mPolygon.size() >= 3 &&
                 QLineF(QPointF(mPolygon.first()) * mScale, QPointF(at)).length() <= kReach) {
        // A polygon with three or more corners closes when a click lands within kReach screen
        // pixels of the first corner, which is measured scaled to the screen.
        mPolygonClosed = true;
      } else {
        mPolygon << point;
      }
      break;
    case TShape::AutoColour:
      // The clicked picture pixel seeds the colour region.
      mColourMask = TImageEffects::colourRegion(mPicture, point, kColourTolerance);
      makeShade();
      break;
  }
  update();
  emit areaChanged();
}

void TCropArea::mouseMoveEvent(QMouseEvent* event) {
  if (!mDragging) return;
  // The offset is taken from the press point and applied to the rectangle as it was at the press,
  // so rounding does not accumulate during a drag.
  const QPoint delta = toPicture(event->position().toPoint()) - mDragFrom;
  const QRect bounds = mPicture.rect();
  if (mDragging == kAllEdges) {
    // Moved whole, kept inside the picture.
    QRect moved = mDragStart.translated(delta);
    // For example, a rectangle 100 wide in a 640-wide picture keeps its left edge between 0 and
    // 540.
    moved.moveLeft(qBound(0, moved.left(), bounds.width() - moved.width()));
    moved.moveTop(qBound(0, moved.top(), bounds.height() - moved.height()));
    mRect = moved;
  } else {
    QRect changed = mDragStart;
    if (mDragging.testFlag(Qt::LeftEdge)) changed.setLeft(mDragStart.left() + delta.x());
    if (mDragging.testFlag(Qt::RightEdge)) changed.setRight(mDragStart.right() + delta.x());
    if (mDragging.testFlag(Qt::TopEdge)) changed.setTop(mDragStart.top() + delta.y());
    if (mDragging.testFlag(Qt::BottomEdge)) changed.setBottom(mDragStart.bottom() + delta.y());
    // normalized lets an edge dragged past its opposite flip the rectangle, and the intersection
    // keeps it inside the picture.
    changed = changed.normalized().intersected(bounds);
    if (mRatio > 0 && mShape == TShape::Rectangular)
      changed = TImageEffects::snapToRatio(changed, mRatio, mPicture.size(), opposite(mDragging));
    // An empty result, such as a rectangle dragged entirely off the picture, keeps the previous
    // rectangle.
    if (!changed.isEmpty()) mRect = changed;
  }
  update();
  emit areaChanged();
}

void TCropArea::mouseReleaseEvent(QMouseEvent*) {
  // Polygon and colour clicks never set mDragging, so mouse moves do nothing for them.
  mDragging = {};
}
