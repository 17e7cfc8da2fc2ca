/*
 * Keeps the fixed table of read-only picture formats and answers lookups by extension over it,
 * including the message that refuses to save such a picture.
 */
#include "TExtraFormats.h"

#include <QCoreApplication>

#include <iterator>

namespace TExtraFormats {
namespace {

// Each format's extensions are one semicolon-separated Latin-1 list; the entries' order is the
// order begin() to end() gives.
constexpr TFormat kFormats[] = {
    {10001, TKind::Fax, "GFI Fax Image", "fax"},
    {10002, TKind::Sgi, "SGI Image", "bw;rgb;rgba;sgi"},
    {10003, TKind::Autodesk, "Autodesk Image", "cel;pic"},
    {10004, TKind::PhotoCd, "Kodak Photo-CD Image", "pcd"},
    {10005, TKind::Rla, "SGI Wavefront Image", "rla;rpf"},
    {10006, TKind::DrHalo, "Dr. Halo Image", "cut;pal"},
    {10007, TKind::Photoshop, "Photoshop Image", "psd;pdd"},
    {10008, TKind::PaintShopPro, "Paintshop Pro Image", "psp"},
};

}  // namespace

const TFormat* begin() { return std::begin(kFormats); }
const TFormat* end() { return std::end(kFormats); }

const TFormat* forExtension(QStringView extension) {
  if (extension.isEmpty()) return nullptr;
  for (const TFormat& format : kFormats) {
    // Each lookup converts and splits every list again; the first format with a matching extension
    // wins, compared without case.
    const QString list = QString::fromLatin1(format.extensions);
    for (QStringView known : QStringView(list).split(u';'))
      if (known.compare(extension, Qt::CaseInsensitive) == 0) return &format;
  }
  return nullptr;
}

QStringList extensions() {
  QStringList names;
  for (const TFormat& format : kFormats) names += QString::fromLatin1(format.extensions).split(u';');
  return names;
}

QString saveRefusal(QStringView extension) {
  const TFormat* format = forExtension(extension);
  if (!format) return {};
  return QCoreApplication::translate("TExtraFormats", "Save support is not available for the image format, %1.")
      .arg(QCoreApplication::translate("TExtraFormats", format->description));
}

}  // namespace TExtraFormats
