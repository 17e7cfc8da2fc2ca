#include "TDesktopThumbCache.h"

#include "common/TSafeFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDevice>
#include <QImageReader>
#include <QStandardPaths>

#include <string_view>

namespace TDesktopThumbCache {

namespace {

const QString kUriKey = QStringLiteral("Thumb::URI");
const QString kMTimeKey = QStringLiteral("Thumb::MTime");

QString seconds(const QDateTime& modified) {
  return QString::number(modified.toSecsSinceEpoch());
}

// The ASCII characters a file URI's path keeps as they are, as the desktop's
// file managers escape it: letters, digits and !$&'()*+,-./:=@_~. Everything
// else, and every byte of a non-ASCII letter, becomes %XX.
bool keptInUri(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!$&'()*+,-./:=@_~").find(c) != std::string_view::npos;
}

// The CRC-32 of PNG chunks (ISO 3309), over the chunk's type and data.
quint32 pngCrc(const QByteArray& bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc ^= static_cast<quint8>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void appendBigEndian(QByteArray& out, quint32 value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

// The texts as uncompressed tEXt chunks right after the PNG's header chunk:
// the image writer makes long texts compressed zTXt chunks, which readers of
// the shared cache do not look into. Keys and values are Latin-1 (the URI is
// ASCII by its escaping).
QByteArray withTextChunks(const QByteArray& png, const QList<QPair<QString, QString>>& texts) {
  constexpr qsizetype kAfterHeader = 8 + 4 + 4 + 13 + 4;  // signature, IHDR chunk
  if (png.size() < kAfterHeader) return {};
  QByteArray chunks;
  for (const auto& [key, value] : texts) {
    const QByteArray body = QByteArrayLiteral("tEXt") + key.toLatin1() + '\0' + value.toLatin1();
    appendBigEndian(chunks, static_cast<quint32>(body.size() - 4));
    chunks += body;
    appendBigEndian(chunks, pngCrc(body));
  }
  return png.left(kAfterHeader) + chunks + png.mid(kAfterHeader);
}

// A PNG of the image carrying the file's URI and time, written privately
// under a temporary name and renamed into place.
bool writeMarked(const QString& target, const QString& fileName, const QDateTime& modified,
                 const QImage& image) {
  const QString dir = QFileInfo(target).path();
  if (!QDir(dir).exists()) {
    if (!QDir().mkpath(dir)) return false;
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QString root = QDir::cleanPath(folder(TFlavour::Normal) + QStringLiteral(".."));
    for (QString up = dir; up.size() >= root.size(); up = QFileInfo(up).path())
      QFile::setPermissions(up, owner);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return false;
  bytes = withTextChunks(bytes,
                         {{kUriKey, QString::fromLatin1(uriOf(fileName))}, {kMTimeKey, seconds(modified)}});
  // Owner only from the start: the thumbnail shows what the picture shows.
  return !bytes.isEmpty() && TSafeFile::writeCache(target, bytes).isOk();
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
  QByteArray uri = QByteArrayLiteral("file://");
  for (const char c : QFile::encodeName(QDir::cleanPath(fileName))) {
    if (keptInUri(c)) {
      uri += c;
    } else {
      uri += '%';
      uri += QByteArray::number(static_cast<quint8>(c), 16).rightJustified(2, '0').toUpper();
    }
  }
  return uri;
}

QString failurePath(const QString& fileName) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/thumbnails/fail/tallyframe/") +
         QString::fromLatin1(QCryptographicHash::hash(uriOf(fileName), QCryptographicHash::Md5).toHex()) +
         QStringLiteral(".png");
}

bool writeFailure(const QString& fileName, const QDateTime& modified) {
  if (!modified.isValid()) return false;
  QImage mark(1, 1, QImage::Format_ARGB32);
  mark.fill(Qt::transparent);
  return writeMarked(failurePath(fileName), fileName, modified, mark);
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
  const int size = edge(flavour);
  const QImage thumbnail = picture.width() > size || picture.height() > size
                               ? picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               : picture;
  return writeMarked(target, fileName, modified, thumbnail);
}

}  // namespace TDesktopThumbCache
