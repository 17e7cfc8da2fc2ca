/*
 * Draws either a caption or a second picture onto a copy of a picture converted to 32-bit RGB.
 * substitute fills the caption's placeholders, place turns a TPosition into the top-left corner of
 * the box, and draw measures the text in the chosen font, fills the box when asked and draws the
 * text clipped to the part of the box inside the picture. Failures come back as a null image with
 * a message for the user.
 */
#include "TImageOverlay.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QLocale>
#include <QPainter>

namespace TImageOverlay {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("TImageOverlay", text);
}

constexpr int kMargin = 5;

QPoint place(const QSize& picture, const QSize& box, const TOverlay& overlay) {
  // Custom takes the overlay's own point; the other positions follow the enum's order, indices 0
  // to 2 being the top row and 3 to 5 the bottom row.
  if (overlay.position == TPosition::Custom) return {overlay.left, overlay.top};
  const int index = static_cast<int>(overlay.position);
  const int column = index % 3;  // left, centre, right
  // For a picture 640 pixels wide and a box of 100, centre gives 270 and right gives 540; a box
  // wider than the picture gives a negative left.
  const int left = column == 0   ? 0
                   : column == 1 ? (picture.width() - box.width()) / 2
                                 : picture.width() - box.width();
  const int top = index < 3 ? 0 : picture.height() - box.height();
  return {left, top};
}

}  // namespace

QString substitute(const QString& caption, const TFacts& facts) {
  QString result = caption;
  result.replace(QLatin1String("%FILENAME%"), facts.fileName);
  // The date is formatted only when its placeholder is present, in the short form of the user's
  // locale.
  if (result.contains(QLatin1String("%FILEDATE%")))
    result.replace(QLatin1String("%FILEDATE%"),
                   facts.fileDate.isValid() ? QLocale().toString(facts.fileDate.date(), QLocale::ShortFormat)
                                            : QString());
  result.replace(QLatin1String("%DESCRIPTION%"), facts.description);
  return result;
}

TResult draw(const QImage& image, const TOverlay& overlay, const TFacts& facts) {
  if (image.isNull()) return {{}, tr("An error was encountered while adding an object to your image!")};
  QImage result = image.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&result);
  if (!overlay.text) {
    QImageReader reader(overlay.imageFile);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
      return {{},
              tr("An error was encountered while loading the file, %1.  It may be corrupted or no longer "
                 "available")
                  .arg(overlay.imageFile)};
    painter.drawImage(place(result.size(), picture.size(), overlay), picture);
    return {result, {}};
  }
  QFont font(overlay.fontFamily);
  // The size is held to 1..1000 points, and bold, italic and underline are always off whatever the
  // family's defaults.
  font.setPointSize(qBound(1, overlay.pointSize, 1000));
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  const QString text = substitute(overlay.caption, facts);
  // Measured against the picture itself, so its resolution sets the text size; flags of 0 let line
  // breaks in the caption make a taller box.
  const QFontMetrics metrics(font, &result);
  const QSize box = metrics.size(0, text) + QSize(2 * kMargin, 2 * kMargin);
  const QRect area = QRect(place(result.size(), box, overlay), box).intersected(result.rect());
  // A box wholly outside the picture leaves it unchanged, and no error is given.
  if (area.isEmpty()) return {result, {}};
  // The text is centred in the unclipped box, so a box cut by the picture's edge cuts the text
  // rather than moving it.
  const QRect whole(place(result.size(), box, overlay), box);
  if (overlay.solidBackground) painter.fillRect(area, overlay.background);
  painter.setClipRect(area);
  painter.setFont(font);
  painter.setPen(overlay.colour);
  painter.drawText(whole, Qt::AlignCenter, text);
  return {result, {}};
}

}  // namespace TImageOverlay
