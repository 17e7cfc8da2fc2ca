/*
 * Supplies icons. get() prefers the desktop theme and falls back to pictures painted in code,
 * fileType() picks an icon from the file name's MIME type, and application() always uses the
 * painted program mark. drawGlyph() paints each named glyph from plain shapes on a 24 × 24 grid,
 * and draw() scales that grid to a pixel size. fallback() paints six sizes of a name once and
 * keeps the icon in a function-local hash. fileType() keeps one icon per MIME type the same way.
 */
#include "TIcons.h"

#include <QHash>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Colours of the drawn icons: calm, readable on light and dark panels.
const QColor kInk(0x2e, 0x34, 0x36);
const QColor kBlue(0x34, 0x65, 0xa4);
const QColor kFolder(0xe9, 0xb9, 0x6e);
const QColor kGreen(0x4e, 0x9a, 0x06);
const QColor kRed(0xcc, 0x00, 0x00);
const QColor kPaper(0xfa, 0xfa, 0xf8);

// Draws one glyph on a 24 x 24 grid; the painter is already scaled.
void drawGlyph(QPainter& p, const QString& name) {
  // This is the outline pen for most glyphs; those that want a coloured outline or none set their
  // own after it.
  p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The four lambdas are shapes shared by several glyphs. Each sets its own brush; badge and lens
  // also change the pen, and it stays changed for anything drawn after them in the same glyph.
  auto page = [&p] {
    QPainterPath sheet;
    sheet.moveTo(5, 2);
    sheet.lineTo(15, 2);
    sheet.lineTo(19, 6);
    sheet.lineTo(19, 22);
    sheet.lineTo(5, 22);
    sheet.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(sheet);
  };
  auto folder = [&p] {
    QPainterPath shape;
    shape.moveTo(2, 6);
    shape.lineTo(9, 6);
    shape.lineTo(11, 8);
    shape.lineTo(22, 8);
    shape.lineTo(22, 20);
    shape.lineTo(2, 20);
    shape.closeSubpath();
    p.setBrush(kFolder);
    p.drawPath(shape);
  };
  // The badge is a 10-unit disc in the bottom-right corner with a white minus, and also a vertical
  // stroke to make a plus when plus is true.
  auto badge = [&p](const QColor& colour, bool plus) {
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(13, 13, 10, 10));
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15.5, 18), QPointF(20.5, 18));
    if (plus) p.drawLine(QPointF(18, 15.5), QPointF(18, 20.5));
  };
  // The lens is a 10-unit ring at (x, y) with a handle running 5 units down and to the right from
  // its far edge.
  auto lens = [&p](double x, double y) {
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(QPen(kInk, 2));
    p.drawEllipse(QRectF(x, y, 10, 10));
    p.drawLine(QPointF(x + 9, y + 9), QPointF(x + 14, y + 14));
  };

  if (name == u"document-open" || name == u"folder-open") {
    folder();
    p.setBrush(kPaper);
    // The sheet is drawn after the folder's back and before the flap, so it seems to stand inside
    // the open folder.
    p.drawRect(QRectF(6, 4, 12, 10));
    p.setBrush(kFolder.lighter(110));
    QPainterPath flap;
    flap.moveTo(2, 20);
    flap.lineTo(5, 11);
    flap.lineTo(23, 11);
    flap.lineTo(20, 20);
    flap.closeSubpath();
    p.drawPath(flap);
  } else if (name == u"folder" || name == u"folder-new" || name == u"list-add") {
    folder();
    // folder-new and list-add share the folder with a green plus; a plain folder has no badge.
    if (name != u"folder") badge(kGreen, true);
  } else if (name == u"list-remove" || name == u"edit-delete") {
    folder();
    badge(kRed, false);
  } else if (name == u"document-properties" || name == u"help-about" || name == u"dialog-information") {
    p.setBrush(kBlue);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(10.5, 5.5, 3, 3));
    p.drawRoundedRect(QRectF(10.5, 10, 3, 9), 1, 1);
  } else if (name == u"preferences-system" || name == u"configure") {
    p.setBrush(kInk.lighter(160));
    QPainterPath gear;
    // Eight teeth, one every 45 degrees: a 4 × 5 rectangle from 11 to 6 units above the centre is
    // turned about (12, 12).
    for (int i = 0; i < 8; ++i) {
      QTransform t;
      t.translate(12, 12);
      t.rotate(i * 45.0);
      gear.addPolygon(t.map(QPolygonF(QRectF(-2, -11, 4, 5))));
    }
    gear.addEllipse(QRectF(4, 4, 16, 16));
    gear.setFillRule(Qt::WindingFill);
    // Winding fill and simplified() merge the teeth and the disc into one outline, so their
    // overlaps draw no inner edges.
    p.drawPath(gear.simplified());
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
  } else if (name == u"view-refresh") {
    p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: the arc starts at 60° and runs 280°, leaving an 80°
    // gap where the arrowhead sits.
    p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 280 * 16);
    p.setBrush(kBlue);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(13, 1), QPointF(19, 5), QPointF(13, 9)}));
  } else if (name == u"edit-find" || name == u"system-search") {
    lens(3, 3);
  } else if (name == u"edit-copy" || name == u"edit-find-replace") {
    page();
    // The second sheet is shifted 3 left and 1 up and drawn over the first, so it shows as the
    // front copy.
    p.translate(-3, -1);
    page();
    // The lens is placed in the shifted coordinates, so its ring actually sits at (6, 8).
    if (name == u"edit-find-replace") lens(9, 9);
  } else if (name == u"application-exit" || name == u"window-close") {
    p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
  } else if (name == u"view-restore" || name == u"edit-undo") {
    p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The arc starts at the bottom (-90°) and runs 250° round, ending near the polyline that forms
    // its arrowhead.
    p.drawArc(QRectF(5, 6, 15, 14), -90 * 16, 250 * 16);
    p.drawPolyline(QPolygonF({QPointF(4, 5), QPointF(6, 11), QPointF(12, 9)}));
  } else if (name == u"media-playback-start" || name == u"view-presentation" || name == u"video-x-generic") {
    p.setBrush(kGreen);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(20, 12), QPointF(6, 21)}));
  } else if (name == u"image-x-generic" || name == u"insert-image" || name == u"view-preview") {
    p.setBrush(kPaper);
    p.drawRect(QRectF(2, 4, 20, 16));
    p.setBrush(kGreen);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(3, 19), QPointF(9, 10), QPointF(14, 16), QPointF(17, 13), QPointF(21, 19)}));
    p.setBrush(kFolder);
    p.drawEllipse(QRectF(15, 6, 4, 4));
  } else if (name == u"image-missing") {
    p.setBrush(kPaper);
    p.drawRect(QRectF(2, 4, 20, 16));
    p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 7), QPointF(17, 17));
    p.drawLine(QPointF(17, 7), QPointF(7, 17));
  } else if (name == u"text-x-generic" || name == u"accessories-text-editor" || name == u"document-edit") {
    page();
    // The lines fall at y = 8, 11, 14 and 17: four text lines on the page.
    for (int y = 8; y <= 18; y += 3) p.drawLine(QPointF(8, y), QPointF(16, y));
  } else if (name == u"tag" || name == u"bookmark-new") {
    p.setBrush(kFolder);
    QPainterPath tag;
    tag.moveTo(3, 3);
    tag.lineTo(12, 3);
    tag.lineTo(21, 12);
    tag.lineTo(12, 21);
    tag.lineTo(3, 12);
    tag.closeSubpath();
    p.drawPath(tag);
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(6, 6, 3.5, 3.5));
  } else if (name == u"audio-volume-high" || name == u"audio-x-generic") {
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(7, 9), QPointF(12, 4), QPointF(12, 20), QPointF(7, 15),
                             QPointF(3, 15)}));
    p.setBrush(Qt::NoBrush);
    // The two arcs span -60° to 60°, on the right of the speaker, as a smaller and a larger sound
    // wave.
    p.drawArc(QRectF(10, 7, 8, 10), -60 * 16, 120 * 16);
    p.drawArc(QRectF(10, 3, 12, 18), -60 * 16, 120 * 16);
  } else if (name == u"applications-internet" || name == u"web-browser") {
    p.setBrush(kBlue.lighter(150));
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setBrush(Qt::NoBrush);
    // The narrow ellipse and the line across make a meridian and the equator of the globe.
    p.drawEllipse(QRectF(8, 2, 8, 20));
    p.drawLine(QPointF(2, 12), QPointF(22, 12));
  } else if (name == u"view-list-details" || name == u"view-grid") {
    p.setBrush(kPaper);
    // The rows fall at y = 3, 10 and 17: each is a small box beside a long bar.
    for (int y = 3; y <= 17; y += 7) {
      p.drawRect(QRectF(2, y, 5, 4));
      p.drawRect(QRectF(9, y, 13, 4));
    }
  } else if (name == u"go-previous" || name == u"go-next" || name == u"go-up" || name == u"go-down") {
    // An arrow back; mirrored, an arrow on; turned, an arrow up or down.
    if (name == u"go-next") {
      p.translate(24, 0);
      // translate(24, 0) followed by scale(-1, 1) maps x to 24 - x, so the arrowhead at x 5 moves
      // to x 19.
      p.scale(-1, 1);
    } else if (name == u"go-up" || name == u"go-down") {
      p.translate(12, 12);
      // The rotation is about the centre (12, 12). With y pointing down, +90 turns the
      // left-pointing arrow to point up and -90 to point down.
      p.rotate(name == u"go-up" ? 90 : -90);
      p.translate(-12, -12);
    }
    p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
    p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
  } else if (name == u"edit-clear") {
    // An eraser on a wiped line.
    p.drawLine(QPointF(3, 21), QPointF(21, 21));
    p.translate(12, 11);
    // The eraser is tilted -40° about (12, 11): a light red block from -8 to 1 and a
    // paper-coloured block from 1 to 8 along its length.
    p.rotate(-40);
    p.setBrush(kRed.lighter(160));
    p.drawRoundedRect(QRectF(-8, -4, 9, 8), 1.5, 1.5);
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(1, -4, 7, 8), 1.5, 1.5);
  } else if (name == u"tallyframe") {
    // The program's mark: a framed picture with a tally of three strokes.
    p.setBrush(kBlue);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4, 4, 16, 16));
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF({QPointF(4, 20), QPointF(10, 11), QPointF(14, 16), QPointF(17, 13), QPointF(20, 17),
                             QPointF(20, 20)}));
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
    // Three strokes at x = 7, 10 and 13 make the tally in the picture's upper-left part.
    for (int x = 7; x <= 13; x += 3) p.drawLine(QPointF(x, 6), QPointF(x, 10));
  } else {
    // Any other command: a tile with the name's first letter.
    p.setBrush(kBlue.lighter(170));
    p.drawRoundedRect(QRectF(2, 2, 20, 20), 4, 4);
    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    // The first letter is upper-cased; an empty name draws an empty tile.
    p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, name.left(1).toUpper());
  }
}

QPixmap draw(const QString& name, int size) {
  QPixmap pixmap(size, size);
  // The transparent fill lets only the glyph's own pixels cover what lies behind the icon.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The 24-unit grid maps to the pixmap: at size 48 each unit is 2 pixels, at 16 it is two thirds
  // of a pixel.
  painter.scale(size / 24.0, size / 24.0);
  drawGlyph(painter, name);
  return pixmap;
}

}  // namespace

namespace TIcons {

QIcon fallback(const QString& name) {
  // Each name is painted once and kept for the rest of the run.
  static QHash<QString, QIcon> cache;
  auto found = cache.constFind(name);
  if (found != cache.constEnd()) return *found;
  QIcon icon;
  // Six painted sizes let QIcon take the closest one instead of scaling a single pixmap.
  for (int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(draw(name, size));
  cache.insert(name, icon);
  return icon;
}

QIcon get(const QString& name) {
  // A theme may name an icon it cannot draw here (a vector file without the
  // vector image plugin): only an icon that gives pixels counts.
  const QIcon themed = QIcon::fromTheme(name);
  // A themed icon counts only if it gives a non-null pixmap at 22 × 22.
  if (!themed.isNull() && !themed.pixmap(22, 22).isNull()) return themed;
  return fallback(name);
}

QIcon fileType(const QString& fileName) {
  // By the name alone: a folder of thousands of files is not read for it.
  static const QMimeDatabase types;
  static QHash<QString, QIcon> cache;
  // Matching by extension alone reads no file contents. The cache is keyed by the type's name, so
  // all files of one type share one lookup.
  const QMimeType type = types.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
  auto found = cache.constFind(type.name());
  if (found != cache.constEnd()) return *found;
  QIcon icon;
  // The type's own icon name is tried first, then its generic one.
  for (const QString& name : {type.iconName(), type.genericIconName()}) {
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull() && !themed.pixmap(22, 22).isNull()) {
      icon = themed;
      break;
    }
  }
  // Without a theme: the drawn picture, sound or film sign, else a page.
  if (icon.isNull()) {
    const QString generic = type.genericIconName();
    // Only the picture, sound and film families have painted glyphs of their own; every other
    // type, unknown ones included, gets the page with lines.
    icon = fallback(generic == u"image-x-generic" || generic == u"audio-x-generic" || generic == u"video-x-generic"
                        ? generic
                        : QStringLiteral("text-x-generic"));
  }
  cache.insert(type.name(), icon);
  return icon;
}

// The installed scalable icon serves the desktop's launchers; the window
// draws its own, which needs no image plugin.
QIcon application() { return fallback(QStringLiteral("tallyframe")); }

}  // namespace TIcons
