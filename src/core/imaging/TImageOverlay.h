#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>

// Text or a second picture drawn onto a picture at one of six places or a
// point of the user's: the Image menu's "Insert Text into Image..." and
// batch conversion draw through the same routine.
//
// Functions only; any thread that may draw text (a Gui application).
namespace TImageOverlay {

enum class TPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Custom };

// What is drawn and where: a plain value, kept by a caller for many pictures.
struct TOverlay {
  bool text = true;  // else the picture of imageFile
  // May hold "%FILENAME%", "%FILEDATE%" and "%DESCRIPTION%".
  QString caption;
  QString fontFamily = QStringLiteral("Arial");
  int pointSize = 12;
  QColor colour = Qt::black;
  bool solidBackground = false;
  QColor background = Qt::white;
  QString imageFile;
  TPosition position = TPosition::BottomRight;
  int left = 0;  // for Custom
  int top = 0;
};

// The picture the overlay goes on, for the placeholders.
struct TFacts {
  QString fileName;    // without folder
  QDateTime fileDate;  // invalid: unknown
  QString description;
};

// caption with its placeholders filled in (an unknown date becomes empty).
QString substitute(const QString& caption, const TFacts& facts);

struct TResult {
  QImage image;   // null on failure
  QString error;  // why, for the user
};

// The picture with the overlay drawn on it, in 32-bit RGB. Text sits
// centred in a box 5 pixels wider on each side, over the picture or over
// the background colour; an overlay picture is drawn opaquely. The box is
// clipped to the picture.
TResult draw(const QImage& image, const TOverlay& overlay, const TFacts& facts);

}  // namespace TImageOverlay
