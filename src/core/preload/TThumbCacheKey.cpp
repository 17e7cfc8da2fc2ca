/*
 * Builds the names under which thumbnails are cached, from two hashes of a file's full name and,
 * for disk cache files, its modification time as a shortened day number.
 */
#include "TThumbCacheKey.h"

#include <cstdlib>

namespace TThumbCacheKey {

namespace {

quint32 nameHash(const QString& fileName) {
  if (fileName.isEmpty()) return 0;
  quint32 h = fileName.at(0).unicode();
  for (qsizetype i = 1; i < fileName.size(); ++i) h = h * 31 + fileName.at(i).unicode();
  // The mask keeps 27 bits, so h1 is at most 134217727 and always prints as a non-negative
  // decimal.
  return h & 0x7FFFFFF;
}

quint32 wordSum(const QString& fileName) {
  QByteArray bytes = fileName.toUtf8();
  // Padding goes at the front: a 5-byte name gets three zero bytes before it, which shifts every
  // word boundary.
  if (const qsizetype rest = bytes.size() % 4; rest != 0) bytes.prepend(QByteArray(4 - rest, '\0'));
  quint32 sum = 0;
  for (qsizetype i = 0; i < bytes.size(); i += 4) {
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData() + i);
    sum += quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
  }
  return (sum >> 16) ^ (sum & 0xFFFF);
}

}  // namespace

QString timePart(const QDateTime& modified) {
  // A zero time is treated like an invalid one, so it gives the same key as keyWithoutTime.
  if (!modified.isValid() || modified.toMSecsSinceEpoch() == 0) return {};
  static const QDate kDayZero(1899, 12, 30);
  const double days =
      double(kDayZero.daysTo(modified.date())) + modified.time().msecsSinceStartOfDay() / 86400000.0;
  QString text = QString::number(days, 'f', 5);
  // Example: 45000.5 days prints as "45000.50000", loses its first two characters to "000.50000",
  // then its point to "00050000".
  text.remove(0, 2);
  text.remove(u'.');
  return text;
}

QString key(const QString& fileName, const QDateTime& modified) {
  return QString::number(nameHash(fileName)) + timePart(modified) + u'F' + QString::number(wordSum(fileName));
}

QString keyWithoutTime(const QString& fileName) {
  return key(fileName, {});
}

QString diskCacheFileName(const QString& fileName, const QDateTime& modified, int width, int height,
                          bool jpeg) {
  return QStringLiteral("~x") + QString::number(std::abs(width - height)) + key(fileName, modified) +
         (jpeg ? u'e' : u'b');
}

QString permanentFileName(const QString& fileName) {
  return u'x' + keyWithoutTime(fileName) + QStringLiteral(".jpg");
}

}  // namespace TThumbCacheKey
