/*
 * Stores, removes and moves the thumbnails a user chose for files, as JPEGs in the given folder,
 * each named by TThumbCacheKey::permanentFileName so that its name depends on the file's name
 * alone. set shrinks the image, encodes it in memory, then creates the folder and its info.txt
 * marker before writing the JPEG through TSafeFile. setFromPicture decodes a picture file and
 * passes the result to set. Every failure comes back as a TStatus naming the file and, when
 * saving, the folder.
 */
#include "TPermanentThumbs.h"

#include "TThumbCacheKey.h"
#include "common/TSafeFile.h"
#include "imaging/TPictureDecoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("TPermanentThumbs", text);
}

QString infoFile(const QString& folder) {
  return folder + QStringLiteral("info.txt");
}

}  // namespace

namespace TPermanentThumbs {

QString pathOf(const QString& folder, const QString& fileName) {
  return folder + TThumbCacheKey::permanentFileName(fileName);
}

bool active(const QString& folder) {
  // The empty folder is tested first so that a bare "info.txt" is never looked up relative to the
  // working directory.
  return !folder.isEmpty() && QFileInfo::exists(infoFile(folder));
}

TStatus set(const QString& folder, const QString& fileName, const QImage& image) {
  if (image.isNull()) return TStatus::invalid(tr("There is no picture to use as the thumbnail of %1.").arg(fileName));
  // Only a side over 256 triggers scaling, with the aspect kept: 1024x512 becomes 256x128, while
  // 200x100 is kept as it is.
  const QImage fitted = image.width() > kLargestEdge || image.height() > kLargestEdge
                            ? image.scaled(kLargestEdge, kLargestEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            : image;
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // Converting to RGB32 discards any alpha before encoding, and encoding happens before any folder
  // is made, so a failure here leaves the disk untouched.
  if (!fitted.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 80))
    return TStatus::failed(tr("The thumbnail of %1 could not be made.").arg(fileName));
  // Every later failure gets the same context naming the file and the folder.
  const auto notSaved = [&](const TStatus& status) {
    return TStatus(status).withContext(
        tr("The custom thumbnail of %1 could not be saved in %2.").arg(fileName, QDir::toNativeSeparators(folder)));
  };
  if (!QDir().mkpath(folder)) return notSaved(TStatus::failed(tr("The folder could not be created.")));
  // The marker is written before the thumbnail, so a thumbnail is never saved into a folder that
  // active() reports as off.
  if (!QFileInfo::exists(infoFile(folder))) {
    const TStatus written = TSafeFile::write(
        infoFile(folder),
        QByteArrayLiteral("This folder stores your permanent thumbnail, such as for video files and other formats "
                          "that cannot be created automatically.  If you delete these files then only default "
                          "thumbnails will show for these files.\n"
                          "NOTE: If you delete all of these files then you SHOULD ALSO DELETE THIS FILE!\n"));
    if (!written) return notSaved(written);
  }
  const TStatus saved = TSafeFile::write(pathOf(folder, fileName), jpeg);
  return saved ? saved : notSaved(saved);
}

TStatus setFromPicture(const QString& folder, const QString& fileName, const QString& picture) {
  // The decoder is given the kLargestEdge box so it need not produce more than set keeps; set
  // still fits whatever comes back.
  const TDecodedPicture decoded =
      TPictureDecoder::decode(picture, QSize(kLargestEdge, kLargestEdge), TPictureDecoder::TSize::Fast);
  if (!decoded.ok())
    return TStatus::invalid(tr("%1 cannot be used as a thumbnail: it could not be read as a picture (%2).")
                                .arg(QDir::toNativeSeparators(picture), decoded.error));
  return set(folder, fileName, decoded.image);
}

TStatus remove(const QString& folder, const QString& fileName) {
  QFile file(pathOf(folder, fileName));
  // exists() is tested first so that only a real failed deletion reports errorString.
  if (!file.exists() || file.remove()) return TStatus::ok();
  return TStatus::failed(tr("The custom thumbnail of %1 could not be removed: %2").arg(fileName, file.errorString()));
}

TStatus move(const QString& folder, const QString& from, const QString& to) {
  // With no folder set there is nothing to move.
  if (folder.isEmpty()) return TStatus::ok();
  // The moved file took the place of any file of the new name: a thumbnail
  // of that one goes, replaced in one step when the moved file has one.
  const QString source = pathOf(folder, from);
  if (!QFileInfo::exists(source)) return remove(folder, to);
  // std::rename on the encoded native names replaces an existing target in one step on POSIX
  // systems, which QFile::rename refuses to do.
  if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(pathOf(folder, to)).constData()) != 0)
    return TStatus::failed(tr("The custom thumbnail of %1 could not follow it to %2.").arg(from, to));
  return TStatus::ok();
}

}  // namespace TPermanentThumbs
