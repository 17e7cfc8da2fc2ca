/*
 * Reads and writes a file's keywords, their groups, its description and its rating in an XMP
 * sidecar through Exiv2's XmpParser. write first decodes the existing sidecar with readPacket so
 * that properties it does not set survive, replaces the keyword bags with setBag, replaces the
 * description, then encodes the packet and hands it to TSafeFile. read finds the sidecar with
 * existingSidecar, decodes it the same way and rebuilds each keyword's group from the hierarchy
 * bag. A std::exception thrown inside their try blocks becomes a failed or corrupt TStatus.
 */
#include "TMetadataSidecar.h"

#include "common/TSafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>

namespace {

const char kSubject[] = "Xmp.dc.subject";
const char kHierarchy[] = "Xmp.lr.hierarchicalSubject";
const char kDescription[] = "Xmp.dc.description";
const char kRating[] = "Xmp.xmp.Rating";

QString qtext(const std::string& text) {
  return QString::fromStdString(text);
}

// Decodes the whole file into xmp. A file that cannot be opened is an I/O error; a packet Exiv2
// rejects, by a nonzero result or by an exception, is Corrupt.
TStatus readPacket(const QString& sidecar, Exiv2::XmpData& xmp) {
  QFile file(sidecar);
  if (!file.open(QIODevice::ReadOnly))
    return TStatus::ioError(QCoreApplication::translate("TMetadataSidecar", "%1 cannot be read: %2")
                                .arg(sidecar, file.errorString()));
  const QByteArray packet = file.readAll();
  // The parser is initialized before every decode, as write does before encoding, so neither
  // depends on the other having run first.
  Exiv2::XmpParser::initialize();
  try {
    if (Exiv2::XmpParser::decode(xmp, packet.toStdString()) != 0)
      return TStatus::corrupt(
          QCoreApplication::translate("TMetadataSidecar", "%1 is not an XMP file.").arg(sidecar));
  } catch (const std::exception&) {
    return TStatus::corrupt(
        QCoreApplication::translate("TMetadataSidecar", "%1 is not an XMP file.").arg(sidecar));
  }
  return TStatus::ok();
}

// Replaces one key's bag. The old entry goes first, so an empty list leaves the key absent rather
// than holding an empty bag. Each read on the bag value adds one item, in list order.
void setBag(Exiv2::XmpData& xmp, const char* key, const QStringList& items) {
  const auto old = xmp.findKey(Exiv2::XmpKey(key));
  if (old != xmp.end()) xmp.erase(old);
  if (items.isEmpty()) return;
  Exiv2::Value::AutoPtr bag = Exiv2::Value::create(Exiv2::xmpBag);
  for (const QString& item : items) bag->read(item.toStdString());
  xmp.add(Exiv2::XmpKey(key), bag.get());
}

}  // namespace

// Prefers NAME.EXT.xmp and falls back to NAME.xmp, so "dir/IMG_1.jpg" may give "dir/IMG_1.xmp".
// The fallback needs a suffix: without one the plain name equals the sidecar already checked.
// completeBaseName keeps inner dots, so "a.b.jpg" falls back to "a.b.xmp".
QString TMetadataSidecar::existingSidecar(const QString& file) {
  if (QFileInfo::exists(sidecarFile(file))) return sidecarFile(file);
  const QFileInfo info(file);
  const QString plain = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".xmp");
  return QFileInfo::exists(plain) && !info.suffix().isEmpty() ? plain : QString();
}

TStatus TMetadataSidecar::write(const QString& file, const TMetadataSidecar& metadata) {
  Exiv2::XmpData xmp;
  const QString sidecar = sidecarFile(file);
  // Only NAME.EXT.xmp is merged and written, even when reading would take NAME.xmp. An existing
  // sidecar that cannot be decoded stops the write, so its other properties are never replaced by
  // a fresh packet.
  if (QFileInfo::exists(sidecar))
    if (const TStatus status = readPacket(sidecar, xmp); !status) return status;
  Exiv2::XmpParser::initialize();
  std::string packet;
  try {
    setBag(xmp, kSubject, metadata.keywords);
    QStringList hierarchy;
    // The hierarchy holds only grouped keywords. groups.value gives an empty string past its end,
    // so a shorter groups list means no group: keywords {"Paris","cat"} with groups {"Places"}
    // give {"Places|Paris"}.
    for (qsizetype i = 0; i < metadata.keywords.size(); ++i)
      if (!metadata.groups.value(i).isEmpty()) hierarchy << metadata.groups[i] + u'|' + metadata.keywords[i];
    setBag(xmp, kHierarchy, hierarchy);
    const auto description = xmp.findKey(Exiv2::XmpKey(kDescription));
    if (description != xmp.end()) xmp.erase(description);
    // The description is a language alternative holding only x-default; an empty description
    // removes the property.
    if (!metadata.description.isEmpty()) {
      Exiv2::Value::AutoPtr text = Exiv2::Value::create(Exiv2::langAlt);
      text->read("lang=x-default " + metadata.description.toStdString());
      xmp.add(Exiv2::XmpKey(kDescription), text.get());
    }
    // A rating below 0 leaves any rating already in the sidecar in place, unlike the other fields,
    // which are erased first.
    if (metadata.rating >= 0) xmp[kRating] = std::to_string(metadata.rating);
    if (Exiv2::XmpParser::encode(packet, xmp) != 0)
      return TStatus::failed(tr("The metadata of %1 could not be written.").arg(file));
  } catch (const std::exception& e) {
    return TStatus::failed(
        tr("The metadata of %1 could not be written: %2").arg(file, QString::fromLocal8Bit(e.what())));
  }
  return TSafeFile::write(sidecar, QByteArray::fromStdString(packet));
}

TStatus TMetadataSidecar::read(const QString& file, TMetadataSidecar& metadata) {
  const QString sidecar = existingSidecar(file);
  if (sidecar.isEmpty()) return TStatus::notFound(tr("%1 has no sidecar file.").arg(file));
  Exiv2::XmpData xmp;
  if (const TStatus status = readPacket(sidecar, xmp); !status) return status;
  // The result is reset only after the packet decoded, so a missing or unreadable sidecar leaves
  // metadata as it was.
  metadata = TMetadataSidecar();
  try {
    // Grouped keywords come from the hierarchy ("Group|...|Keyword": the
    // last level is the keyword, the one above it its group).
    QHash<QString, QString> groupOf;
    if (const auto it = xmp.findKey(Exiv2::XmpKey(kHierarchy)); it != xmp.end())
      for (long i = 0; i < it->count(); ++i) {
        // SkipEmptyParts drops empty levels, and a single level names no group.
        // "Places|France|Paris" maps Paris to France; a keyword repeated in the hierarchy keeps
        // its last group.
        const QStringList levels = qtext(it->toString(i)).split(u'|', Qt::SkipEmptyParts);
        if (levels.size() >= 2) groupOf.insert(levels.last().trimmed(), levels[levels.size() - 2].trimmed());
      }
    if (const auto it = xmp.findKey(Exiv2::XmpKey(kSubject)); it != xmp.end())
      for (long i = 0; i < it->count(); ++i) {
        const QString keyword = qtext(it->toString(i)).trimmed();
        // Keywords are trimmed and deduplicated, and groups grows in step, so both lists stay the
        // same length.
        if (keyword.isEmpty() || metadata.keywords.contains(keyword)) continue;
        metadata.keywords << keyword;
        metadata.groups << groupOf.value(keyword);
      }
    if (const auto it = xmp.findKey(Exiv2::XmpKey(kDescription)); it != xmp.end()) {
      const auto* text = dynamic_cast<const Exiv2::LangAltValue*>(&it->value());
      // x-default wins; otherwise the first language in the value's map order is taken.
      if (text && text->value_.count("x-default"))
        metadata.description = qtext(text->value_.at("x-default"));
      else if (text && !text->value_.empty())
        metadata.description = qtext(text->value_.begin()->second);
    }
    if (const auto it = xmp.findKey(Exiv2::XmpKey(kRating)); it != xmp.end())
      metadata.rating = static_cast<int>(it->toLong());
  } catch (const std::exception&) {
    return TStatus::corrupt(tr("%1 is not an XMP file.").arg(sidecar));
  }
  return TStatus::ok();
}
