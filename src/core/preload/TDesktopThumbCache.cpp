#include "TDesktopThumbCache.h"

#include "common/TSafeFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDevice>
#include <QImageReader>
#include <QStandardPaths>
#include <QUrl>

namespace TDesktopThumbCache {

namespace {

const QString kUriKey = QStringLiteral("Thumb::URI");
const QString kMTimeKey = QStringLiteral("Thumb::MTime");

QString seconds(const QDateTime& modified) {
  return QString::number(modified.toSecsSinceEpoch());
}

}  // namespace

int edge(TFlavour flavour) {
  return flavour == TFlavour::Normal ? 128 : 256;
}

TFlavour flavourFor(int boxEdge) {
  return boxEdge <= 128 ? TFlavour::Normal : TFlavour::Large;
}

QString folder(TFlavour flavour) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/thumbnails/") +
         (flavour == TFlavour::Normal ? QStringLiteral("normal/") : QStringLiteral("large/"));
}

QByteArray uriOf(const QString& fileName) {
  return QUrl::fromLocalFile(fileName).toEncoded(QUrl::FullyEncoded);
}

QString thumbnailPath(const QString& fileName, TFlavour flavour) {
  return folder(flavour) +
         QString::fromLatin1(QCryptographicHash::hash(uriOf(fileName), QCryptographicHash::Md5).toHex()) +
         QStringLiteral(".png");
}

QImage read(const QString& fileName, const QDateTime& modified, TFlavour flavour) {
  if (!modified.isValid()) return {};
  QImageReader reader(thumbnailPath(fileName, flavour), "png");
  // Any program may have written it: nothing larger than a thumbnail is read.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > 2 * edge(flavour) || size.height() > 2 * edge(flavour)) return {};
  QImage image;
  // The reader's own text lookup splits keys at the first ":", so the keys
  // are looked up in the decoded image.
  if (!reader.read(&image)) return {};
  if (image.text(kUriKey).toUtf8() != uriOf(fileName) || image.text(kMTimeKey) != seconds(modified))
    return {};
  return image;
}

bool write(const QString& fileName, const QDateTime& modified, const QImage& picture, TFlavour flavour) {
  if (picture.isNull() || !modified.isValid()) return false;
  const QString target = thumbnailPath(fileName, flavour);
  // The desktop's own thumbnails are never thumbnailed again.
  if (QFileInfo(fileName).absolutePath().startsWith(QDir::cleanPath(folder(flavour) + QStringLiteral(".."))))
    return false;
  const QString dir = folder(flavour);
  if (!QDir(dir).exists()) {
    if (!QDir().mkpath(dir)) return false;
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(dir, owner);
    QFile::setPermissions(QDir::cleanPath(dir + QStringLiteral("..")), owner);
  }
  const int size = edge(flavour);
  QImage thumbnail = picture.width() > size || picture.height() > size
                         ? picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : picture;
  thumbnail.setText(kUriKey, QString::fromUtf8(uriOf(fileName)));
  thumbnail.setText(kMTimeKey, seconds(modified));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!thumbnail.save(&buffer, "PNG")) return false;
  // Owner only from the start: the thumbnail shows what the picture shows.
  return TSafeFile::writeCache(target, bytes).isOk();
}

}  // namespace TDesktopThumbCache
