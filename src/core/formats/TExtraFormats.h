#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The picture formats that are read but never written: old paint, fax,
// photo-CD and workstation formats. Each has a number, a description and its
// extensions; the picture decoder reads them (imaging/TExtraFormatReader).
// Any thread.
namespace TExtraFormats {

enum class TKind { Fax, Sgi, Autodesk, PhotoCd, Rla, DrHalo, Photoshop, PaintShopPro };

struct TFormat {
  int id;               // 10001 ...
  TKind kind;
  const char* description;  // "SGI Image"
  const char* extensions;   // "bw;rgb;rgba;sgi"
};

// The eight formats, in the order of their numbers.
const TFormat* begin();
const TFormat* end();

// The format of a file name's extension (without its dot, any case), or null.
const TFormat* forExtension(QStringView extension);

// Every extension of the eight, lower case.
QStringList extensions();

// The message that refuses to save a picture under the extension, or an
// empty text when the extension is not one of these formats.
QString saveRefusal(QStringView extension);

}  // namespace TExtraFormats
