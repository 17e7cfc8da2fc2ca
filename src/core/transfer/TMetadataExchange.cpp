/*
 * Moves keywords with their groups, a description and a 0 to 5 rating between catalog entries and
 * picture metadata, using exiv2. ofEntry and toEntry convert from and to the catalog. write and
 * read use an XMP sidecar, while writeInto and readInside edit the XMP, IPTC and EXIF blocks
 * inside JPEG, TIFF, PNG and WebP files. putXmp and takeXmp are the only mapping to XMP
 * properties, and they are also paired to verify an embedded write before TSafeFile replaces the
 * file. writeAfterKeywordChange chains ofEntry and writeInto, and falls back to a sidecar for
 * formats that cannot carry metadata.
 */
#include "TMetadataExchange.h"

#include "catalog/TCatalogKeywords.h"
#include "catalog/TdmCatalogData.h"
#include "common/TPrompter.h"
#include "common/TRegularFile.h"
#include "common/TSafeFile.h"
#include "common/TSqlTransaction.h"

#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

namespace {

const char kSubject[] = "Xmp.dc.subject";
// kHierarchy holds the keyword groups as "Group|Keyword" paths.
const char kHierarchy[] = "Xmp.lr.hierarchicalSubject";
const char kDescription[] = "Xmp.dc.description";
const char kRating[] = "Xmp.xmp.Rating";
const char kIptcKeywords[] = "Iptc.Application2.Keywords";
const char kIptcCaption[] = "Iptc.Application2.Caption";
const char kIptcCharset[] = "Iptc.Envelope.CharacterSet";
const char kExifDescription[] = "Exif.Image.ImageDescription";

QString qtext(const std::string& text) {
  return QString::fromStdString(text);
}

// A missing or unreadable file is an ioError. A packet that exiv2 cannot decode, whether by return
// code or by exception, is reported as corrupt.
TStatus readPacket(const QString& sidecar, Exiv2::XmpData& xmp) {
  QFile file(sidecar);
  if (!file.open(QIODevice::ReadOnly))
    return TStatus::ioError(QCoreApplication::translate("TMetadataExchange", "%1 cannot be read: %2")
                                .arg(sidecar, file.errorString()));
  const QByteArray packet = file.readAll();
  Exiv2::XmpParser::initialize();
  try {
    if (Exiv2::XmpParser::decode(xmp, packet.toStdString()) != 0)
      return TStatus::corrupt(
          QCoreApplication::translate("TMetadataExchange", "%1 is not an XMP file.").arg(sidecar));
  } catch (const std::exception&) {
    return TStatus::corrupt(
        QCoreApplication::translate("TMetadataExchange", "%1 is not an XMP file.").arg(sidecar));
  }
  return TStatus::ok();
}

// Replaces one bag property. The old property is removed first, an empty list leaves it removed,
// and each read() call appends one item to the bag.
void setBag(Exiv2::XmpData& xmp, const char* key, const QStringList& items) {
  const auto old = xmp.findKey(Exiv2::XmpKey(key));
  if (old != xmp.end()) xmp.erase(old);
  if (items.isEmpty()) return;
  const auto bag = Exiv2::Value::create(Exiv2::xmpBag);
  for (const QString& item : items) bag->read(item.toStdString());
  xmp.add(Exiv2::XmpKey(key), bag.get());
}

void putXmp(Exiv2::XmpData& xmp, const TMetadataExchange& metadata) {
  // Keywords [Beach, Sun] with groups [Places, ""] give subject [Beach, Sun] and hierarchy
  // [Places|Beach]. When groups is shorter than keywords, the missing groups count as empty
  // through value(i).
  setBag(xmp, kSubject, metadata.keywords);
  QStringList hierarchy;
  for (qsizetype i = 0; i < metadata.keywords.size(); ++i)
    if (!metadata.groups.value(i).isEmpty()) hierarchy << metadata.groups[i] + u'|' + metadata.keywords[i];
  setBag(xmp, kHierarchy, hierarchy);
  // The description is erased even when the new one is empty, so an empty description clears it.
  const auto description = xmp.findKey(Exiv2::XmpKey(kDescription));
  if (description != xmp.end()) xmp.erase(description);
  if (!metadata.description.isEmpty()) {
    const auto text = Exiv2::Value::create(Exiv2::langAlt);
    text->read("lang=x-default " + metadata.description.toStdString());
    xmp.add(Exiv2::XmpKey(kDescription), text.get());
  }
  // A negative rating leaves any rating already in the packet unchanged.
  if (metadata.rating >= 0) xmp[kRating] = std::to_string(metadata.rating);
}

// Appends to metadata rather than replacing it, which is why read and readInside reset metadata
// first.
void takeXmp(const Exiv2::XmpData& xmp, TMetadataExchange& metadata) {
  // Grouped keywords come from the hierarchy ("Group|...|Keyword": the
  // last level is the keyword, the one above it its group).
  QHash<QString, QString> groupOf;
  if (const auto it = xmp.findKey(Exiv2::XmpKey(kHierarchy)); it != xmp.end())
    for (long i = 0; i < it->count(); ++i) {
      const QStringList levels = qtext(it->toString(i)).split(u'|', Qt::SkipEmptyParts);
      // Only the last two levels count: "World|Places|Beach" maps Beach to Places, and
      // single-level paths are ignored.
      if (levels.size() >= 2) groupOf.insert(levels.last().trimmed(), levels[levels.size() - 2].trimmed());
    }
  // Keywords come only from the subject bag, in its order, trimmed and without duplicates. A
  // hierarchy path whose keyword is missing from the subject adds nothing, and groups stays
  // index-aligned with keywords.
  if (const auto it = xmp.findKey(Exiv2::XmpKey(kSubject)); it != xmp.end())
    for (long i = 0; i < it->count(); ++i) {
      const QString keyword = qtext(it->toString(i)).trimmed();
      if (keyword.isEmpty() || metadata.keywords.contains(keyword)) continue;
      metadata.keywords << keyword;
      metadata.groups << groupOf.value(keyword);
    }
  // The x-default language wins; otherwise the first entry in the language map's order is used.
  if (const auto it = xmp.findKey(Exiv2::XmpKey(kDescription)); it != xmp.end()) {
    const auto* text = dynamic_cast<const Exiv2::LangAltValue*>(&it->value());
    if (text && text->value_.count("x-default"))
      metadata.description = qtext(text->value_.at("x-default"));
    else if (text && !text->value_.empty())
      metadata.description = qtext(text->value_.begin()->second);
  }
  if (const auto it = xmp.findKey(Exiv2::XmpKey(kRating)); it != xmp.end()) {
    const long rating = it->toLong();
    // Values outside 0 to 5 become -1, a rating that putXmp does not write.
    metadata.rating = rating >= 0 && rating <= 5 ? static_cast<int>(rating) : -1;
  }
}

// The formats whose metadata is written inside the picture.
bool carriesMetadata(int type) {
  return type == Exiv2::ImageType::jpeg || type == Exiv2::ImageType::tiff || type == Exiv2::ImageType::png ||
         type == Exiv2::ImageType::webp;
}

void putIptc(Exiv2::IptcData& iptc, const TMetadataExchange& metadata) {
  // Erases every repeated Keywords dataset and the caption. erase returns the next iterator, so
  // the loop moves on by itself only when nothing was erased.
  for (auto it = iptc.begin(); it != iptc.end();)
    it = it->key() == kIptcKeywords || it->key() == kIptcCaption ? iptc.erase(it) : it + 1;
  // IPTC gets one Keywords dataset per keyword and carries no groups.
  for (const QString& keyword : metadata.keywords) {
    Exiv2::StringValue value(keyword.toStdString());
    iptc.add(Exiv2::IptcKey(kIptcKeywords), &value);
  }
  if (!metadata.description.isEmpty()) iptc[kIptcCaption] = metadata.description.toStdString();
  // The text is UTF-8 (ESC % G).
  if (!metadata.isEmpty()) iptc[kIptcCharset] = std::string("\x1b%G");
}

}  // namespace

// Tries sidecarFile(file) first, then the name with the suffix replaced, so "a/pic.jpg" looks for
// "a/pic.xmp"; the second form needs file to have a suffix. Returns empty when neither exists.
QString TMetadataExchange::existingSidecar(const QString& file) {
  if (QFileInfo::exists(sidecarFile(file))) return sidecarFile(file);
  const QFileInfo info(file);
  const QString plain = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".xmp");
  return QFileInfo::exists(plain) && !info.suffix().isEmpty() ? plain : QString();
}

// Merges into the packet at sidecarFile(file), so properties not handled here survive. An existing
// packet that cannot be read stops the write instead of being replaced.
TStatus TMetadataExchange::write(const QString& file, const TMetadataExchange& metadata) {
  Exiv2::XmpData xmp;
  const QString sidecar = sidecarFile(file);
  if (QFileInfo::exists(sidecar))
    if (const TStatus status = readPacket(sidecar, xmp); !status) return status;
  // Initialized here as well because, with no existing sidecar, readPacket is never called.
  Exiv2::XmpParser::initialize();
  std::string packet;
  try {
    putXmp(xmp, metadata);
    if (Exiv2::XmpParser::encode(packet, xmp) != 0)
      return TStatus::failed(tr("The metadata of %1 could not be written.").arg(file));
  } catch (const std::exception& e) {
    return TStatus::failed(
        tr("The metadata of %1 could not be written: %2").arg(file, QString::fromLocal8Bit(e.what())));
  }
  return TSafeFile::write(sidecar, QByteArray::fromStdString(packet));
}

TStatus TMetadataExchange::read(const QString& file, TMetadataExchange& metadata) {
  const QString sidecar = existingSidecar(file);
  // NotFound lets callers tell a missing sidecar apart from a damaged one.
  if (sidecar.isEmpty()) return TStatus::notFound(tr("%1 has no sidecar file.").arg(file));
  Exiv2::XmpData xmp;
  if (const TStatus status = readPacket(sidecar, xmp); !status) return status;
  // Reset so that none of the caller's previous values mix with the sidecar's values.
  metadata = TMetadataExchange();
  try {
    takeXmp(xmp, metadata);
  } catch (const std::exception&) {
    return TStatus::corrupt(tr("%1 is not an XMP file.").arg(sidecar));
  }
  return TStatus::ok();
}

namespace {

// The picture as exiv2 reads it from content, which must outlive it (what is
// written goes to memory too); the whole file is read through the checked
// descriptor.
std::unique_ptr<Exiv2::Image> openPicture(const QString& file, QByteArray& content, TStatus& status) {
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  const TRegularFile checked(file);
  QFile reader;
  // DontCloseHandle keeps QFile from closing the descriptor that checked provides.
  if (!checked.ok() || !reader.open(checked.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    status = TStatus::ioError(TMetadataExchange::tr("%1 cannot be read.").arg(file));
    return nullptr;
  }
  content = reader.readAll();
  const auto* bytes = reinterpret_cast<const Exiv2::byte*>(content.constData());
  int type = Exiv2::ImageType::none;
  try {
    type = Exiv2::ImageFactory::getType(bytes, static_cast<long>(content.size()));
  } catch (const std::exception&) {
    // Not a picture exiv2 knows.
  }
  // Any other type, including none from an unknown image or a failing getType, is reported as
  // Invalid. writeAfterKeywordChange uses that code to fall back to a sidecar.
  if (!carriesMetadata(type)) {
    status = TStatus::invalid(
        TMetadataExchange::tr(
            "%1 is not a JPEG, TIFF, PNG or WebP picture: its metadata stay in sidecar files.")
            .arg(file));
    return nullptr;
  }
  try {
    auto image = Exiv2::ImageFactory::open(bytes, static_cast<long>(content.size()));
    image->readMetadata();
    // Moves ownership from exiv2's pointer type into a std::unique_ptr.
    return std::unique_ptr<Exiv2::Image>(image.release());
  } catch (const std::exception&) {
    status = TStatus::corrupt(TMetadataExchange::tr("The metadata of %1 cannot be read.").arg(file));
    return nullptr;
  }
}

}  // namespace

// Edits the picture in memory, checks the result, and only then writes the file. Every failure
// returns before TSafeFile::write, so the file on disk stays as it was.
TStatus TMetadataExchange::writeInto(const QString& file, const TMetadataExchange& metadata) {
  TStatus status;
  QByteArray content;
  const std::unique_ptr<Exiv2::Image> image = openPicture(file, content, status);
  if (!image) return status;
  QByteArray written;
  try {
    putXmp(image->xmpData(), metadata);
    // IPTC and EXIF are changed only when the format supports writing them; XMP is always written.
    if (image->checkMode(Exiv2::mdIptc) & Exiv2::amWrite) putIptc(image->iptcData(), metadata);
    if (image->checkMode(Exiv2::mdExif) & Exiv2::amWrite) {
      Exiv2::ExifData& exif = image->exifData();
      if (const auto old = exif.findKey(Exiv2::ExifKey(kExifDescription)); old != exif.end()) exif.erase(old);
      if (!metadata.description.isEmpty()) exif[kExifDescription] = metadata.description.toStdString();
    }
    // writeMetadata writes into the in-memory io, which is then read back in full to get the new
    // file bytes.
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf result = io.read(static_cast<long>(io.size()));
    io.close();
    written = QByteArray(reinterpret_cast<const char*>(result.pData_), result.size_);
    // The new file must read back as the same picture, holding the fields
    // as written, before it replaces the old one.
    auto check = Exiv2::ImageFactory::open(result.pData_, result.size_);
    check->readMetadata();
    // The expected values go through the same putXmp and takeXmp round trip. Trimming, duplicate
    // removal and the rating limits therefore apply equally to both sides of the comparison.
    Exiv2::XmpData asked;
    putXmp(asked, metadata);
    TMetadataExchange expected;
    TMetadataExchange found;
    takeXmp(asked, expected);
    takeXmp(check->xmpData(), found);
    if (check->imageType() != image->imageType() || check->pixelWidth() != image->pixelWidth() ||
        check->pixelHeight() != image->pixelHeight() || found.keywords != expected.keywords ||
        found.groups != expected.groups || found.description != expected.description ||
        found.rating != expected.rating)
      return TStatus::failed(tr("The metadata of %1 could not be written.").arg(file));
  } catch (const std::exception& e) {
    return TStatus::failed(
        tr("The metadata of %1 could not be written: %2").arg(file, QString::fromLocal8Bit(e.what())));
  }
  return TSafeFile::write(file, written);
}

// Reads XMP first; IPTC fills in only what XMP lacks.
TStatus TMetadataExchange::readInside(const QString& file, TMetadataExchange& metadata) {
  TStatus status;
  QByteArray content;
  const std::unique_ptr<Exiv2::Image> image = openPicture(file, content, status);
  if (!image) return status;
  metadata = TMetadataExchange();
  try {
    takeXmp(image->xmpData(), metadata);
    if (metadata.keywords.isEmpty() || metadata.description.isEmpty()) {
      QStringList keywords;
      QString caption;
      for (const Exiv2::Iptcdatum& datum : image->iptcData()) {
        const QString text = qtext(datum.toString()).trimmed();
        if (datum.key() == kIptcKeywords && !text.isEmpty() && !keywords.contains(text)) keywords << text;
        if (datum.key() == kIptcCaption) caption = text;
      }
      // IPTC keywords are used only when the XMP list is empty, and they get empty groups of the
      // same length. When there are several Caption datasets, the last one wins.
      if (metadata.keywords.isEmpty()) {
        metadata.keywords = keywords;
        metadata.groups = QStringList(keywords.size(), QString());
      }
      if (metadata.description.isEmpty()) metadata.description = caption;
    }
    const Exiv2::ExifData& exif = image->exifData();
    // The EXIF ImageDescription is the last source, used only when neither XMP nor IPTC gave a
    // description.
    if (const auto it = exif.findKey(Exiv2::ExifKey(kExifDescription));
        metadata.description.isEmpty() && it != exif.end())
      metadata.description = qtext(it->toString()).trimmed();
  } catch (const std::exception&) {
    return TStatus::corrupt(tr("The metadata of %1 cannot be read.").arg(file));
  }
  // A picture with none of these fields gives NotFound rather than OK.
  if (metadata.isEmpty())
    return TStatus::notFound(tr("%1 holds no keywords, description or rating.").arg(file));
  return TStatus::ok();
}

TMetadataExchange TMetadataExchange::ofEntry(TdmCatalogData& catalog, qint64 fileID) {
  TMetadataExchange metadata;
  // keywords and groups are filled in parallel, one entry per catalog keyword row.
  for (const auto& row : TCatalogKeywords(catalog).fileKeywords(fileID)) {
    metadata.keywords << row.KeywordName;
    metadata.groups << row.KeywordGroup;
  }
  metadata.description = catalog.getDescription(fileID);
  for (const auto& [name, value] : catalog.getCurrentFields(fileID, false)) {
    bool number = false;
    const int rating = value.trimmed().toInt(&number);
    // Only a custom field named ratingField(), in any letter case, holding an integer from 0 to 5
    // sets the rating. With several such fields, the last one wins.
    if (name.compare(ratingField(), Qt::CaseInsensitive) == 0 && number && rating >= 0 && rating <= 5)
      metadata.rating = rating;
  }
  return metadata;
}

TStatus TMetadataExchange::toEntry(TdmCatalogData& catalog, qint64 fileID,
                                   const TMetadataExchange& metadata) {
  TCatalogKeywords keywords(catalog);
  // All catalog changes share one transaction. The first failure stops the remaining steps, and
  // everything is rolled back.
  TSqlTransaction transaction(catalog.db());
  bool ok = transaction.status().isOk();
  for (qsizetype i = 0; ok && i < metadata.keywords.size(); ++i) {
    // Missing keywords are created under their group; an ID of 0 or less counts as a failure.
    const qint64 keyword =
        keywords.keywordToKeywordID_CanCreate(metadata.keywords[i], metadata.groups.value(i));
    ok = keyword > 0 && keywords.assignKeywordIDToFileID(fileID, keyword);
  }
  // An empty description leaves the entry's description unchanged.
  if (ok && !metadata.description.isEmpty())
    ok = catalog.assignDescriptionToFileid(fileID, metadata.description, false);
  if (ok && metadata.rating >= 0) {
    TdmCatalogData::TFieldGrid fields = catalog.getCurrentFields(fileID, false);
    // Every existing rating field, matched without regard to case, is removed before the new value
    // is appended, so the entry ends with exactly one.
    const auto same = [](const auto& field) {
      return field.first.compare(ratingField(), Qt::CaseInsensitive) == 0;
    };
    fields.removeIf(same);
    fields.append({ratingField(), QString::number(metadata.rating)});
    ok = catalog.assignFieldsToFileID(fileID, fields);
  }
  if (ok && transaction.commit()) return TStatus::ok();
  transaction.rollback();
  return TStatus::failed(tr("The metadata could not be stored in the catalog."));
}

bool TMetadataExchange::writeAfterKeywordChange(TdmCatalogData& catalog, const QList<qint64>& fileIDs) {
  // With the setting off, nothing is written and the call reports success.
  if (!catalog.settings().readBool(QString(), QString::fromLatin1(kWriteSetting), false)) return true;
  QStringList failed;
  for (const qint64 id : fileIDs) {
    const std::optional<TdmCatalogData::TFileEntry> entry = catalog.fileEntry(id);
    // Content stored in the catalog has no file to write.
    if (!entry || entry->StorageMethod == 1 || !QFileInfo(entry->fullName()).isFile()) continue;
    const QString file = entry->fullName();
    const TMetadataExchange metadata = ofEntry(catalog, id);
    TStatus status = writeInto(file, metadata);
    // Formats that cannot hold metadata (Invalid) get a sidecar file instead; any other failure is
    // collected.
    if (status.code() == TStatus::Code::Invalid) status = write(file, metadata);
    if (!status) failed << status.message();
  }
  if (failed.isEmpty()) return true;
  // All failures are shown in a single warning, one message per line, and false is returned.
  catalog.prompter().warning(tr("The keywords could not be written to these files:") + u'\n' +
                             failed.join(u'\n'));
  return false;
}
