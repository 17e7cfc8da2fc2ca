/*
 * Makes JPEG copies of pictures for mailing. wanted() decides from the options and the file
 * whether a copy is needed, reducedSize() fits the picture inside the limit, and makeCopy()
 * decodes, shrinks, flattens and writes it. The caller keeps one folder string for the whole send:
 * makeCopy() fills it on the first call and reuses it after that, so every copy of one send lands
 * in the same freshly made directory.
 */
#include "TEmailCopies.h"

#include "common/TTempFolder.h"
#include "formats/TFormatSupport.h"
#include "imaging/TImageEffects.h"
#include "imaging/TPictureDecoder.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <cstdlib>

namespace TEmailCopies {

bool wanted(const QString& file, const TOptions& options) {
  if (options.convert < 0) return false;
  const QFileInfo info(file);
  if (!info.isFile() || !TFormatSupport::canDecodeImage(info.suffix())) return false;
  // With convert 0 every decodable picture is copied; with 200 only files over 200 × 1024 = 204800
  // bytes are. The qint64 product keeps a large setting from overflowing int.
  return options.convert == 0 || info.size() > qint64(options.convert) * 1024;
}

QSize reducedSize(const QSize& picture, const QSize& limit) {
  if (picture.isEmpty()) return picture;
  const int width = limit.width() > 0 ? limit.width() : picture.width();
  const int height = limit.height() > 0 ? limit.height() : picture.height();
  if (picture.width() <= width && picture.height() <= height) return picture;
  // The aspect ratio is kept: 4000 × 3000 in a limit of 1024 × -1 gives 1024 × 768. expandedTo
  // keeps a very thin picture at least one pixel each way.
  return picture.scaled(width, height, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

TStatus makeCopy(const QString& file, const TOptions& options, QString& folder, QString& copy) {
  const TDecodedPicture picture = TPictureDecoder::decode(file, {}, TPictureDecoder::TSize::Full);
  if (!picture.ok()) return TStatus::invalid(QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), picture.error));
  if (folder.isEmpty()) {
    const QString temporary = TTempFolder::path();
    if (temporary.isEmpty()) return TStatus::ioError(QStringLiteral("The private temporary folder cannot be made"));
    QByteArray pattern = QFile::encodeName(temporary + QStringLiteral("mail-XXXXXX"));
    // mkdtemp replaces the six X's in the buffer in place and creates the directory with access
    // for the owner only.
    if (!mkdtemp(pattern.data())) return TStatus::ioError(QStringLiteral("A folder for the copies cannot be made"));
    folder = QFile::decodeName(pattern) + u'/';
  }
  QImage image = picture.image;
  const QSize size = reducedSize(image.size(), options.limit);
  if (size != image.size()) image = TImageEffects::resize(image, size, true);
  // JPEG has no transparency: transparent parts are laid on white.
  if (image.hasAlphaChannel()) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    image = flat;
  }
  // Two pictures of one name in a send get names of their own.
  const QString base = QFileInfo(file).completeBaseName();
  QString target = folder + base + QStringLiteral(".jpg");
  // If photo.jpg is taken the copy becomes photo_2.jpg, then photo_3.jpg, and so on.
  for (int n = 2; QFileInfo::exists(target); ++n) target = folder + QStringLiteral("%1_%2.jpg").arg(base).arg(n);
  QSaveFile out(target);
  QImageWriter writer(&out, "jpeg");
  writer.setQuality(options.quality);
  // QSaveFile writes to a temporary file and only commit() moves it to target, so a failed write
  // leaves no partial copy under that name.
  if (!out.open(QIODevice::WriteOnly) || !writer.write(image) || !out.commit())
    return TStatus::ioError(QStringLiteral("%1 cannot be written").arg(target));
  copy = target;
  return TStatus::ok();
}

}  // namespace TEmailCopies
