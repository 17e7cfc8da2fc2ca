/*
 * Builds the rows of the File Information view for one file or for a selection, and carries out
 * the few changes the view offers. read combines disk facts from QFileInfo, the catalog entry, the
 * image size from QImageReader, IPTC fields, the EXIF rows from cameraRows and an MP3 tag.
 * readSeveral sums up a selection and looks up catalog IDs as it goes. Every row passes through
 * add, so blank values never make a row, and the order of add calls is the display order.
 * writeMusicTags and readSeveral share the MP3 filter in musicFiles, and setReadOnly changes the
 * permission bits that attributesOf tests.
 */
#include "TFileInformation.h"

#include "catalog/TCatalogKeywords.h"
#include "catalog/TFileTags.h"
#include "common/TProgress.h"
#include "common/TRegularFile.h"
#include "formats/TDesktopFileType.h"
#include "formats/TFormatRegistry.h"
#include "viewer/TDisplayDispatch.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QSet>

#include <cmath>

#include <exiv2/exiv2.hpp>

namespace {

// Anything that is not a regular file, such as a folder or a missing path, gets the default:
// unavailable, with both boxes unchecked. readSeveral therefore lists such paths as unavailable.
TFileInformation::TAttributes attributesOf(const QFileInfo& disk) {
  TFileInformation::TAttributes attributes;
  if (!disk.isFile()) return attributes;
  attributes.available = true;
  // Read-only means none of the owner, group or other write bits is set; a single set bit, such as
  // group write alone, leaves the box unchecked.
  if (!(disk.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
    attributes.readOnly = Qt::Checked;
  // Hidden follows the Unix rule of a leading dot, so ".profile" is hidden.
  if (disk.fileName().startsWith(u'.')) attributes.hidden = Qt::Checked;
  return attributes;
}

void add(TFileInformation::TRows& rows, const QString& name, const QString& value) {
  // Values are trimmed before the emptiness test and stored trimmed. A value of spaces only, or
  // the " " left by joining two empty parts, adds no row.
  if (!value.trimmed().isEmpty()) rows.append({name, value.trimmed()});
}

// Number texts without needless digits: 2.8, 1/250, 35.
QString number(double value) {
  // Uses six significant digits in 'g' form, so very large or very small values switch to exponent
  // form.
  return QString::number(value, 'g', 6);
}

// Searches the code table in order. A value with no match, including the -1 that TExif::integer
// returns for a missing tag, gives an empty text and so no row.
QString coded(long value, std::initializer_list<std::pair<long, const char*>> names) {
  for (const auto& [code, name] : names)
    if (code == value) return QString::fromLatin1(name);
  return {};
}

// A thin read-only view over an exiv2 ExifData. It keeps only a reference, so it must not outlive
// the image that owns the data; in cameraRows the image lives for the whole try block.
class TExif {
 public:
  explicit TExif(const Exiv2::ExifData& data) : mData(data) {}
  const Exiv2::Exifdatum* find(const char* key) const {
    const auto it = mData.findKey(Exiv2::ExifKey(key));
    return it == mData.end() ? nullptr : &*it;
  }
  QString text(const char* key) const {
    const Exiv2::Exifdatum* datum = find(key);
    if (!datum) return {};
    // NUL characters are not whitespace, so trimmed() leaves them in place and the loop strips any
    // trailing NUL padding.
    QString value = QString::fromStdString(datum->toString()).trimmed();
    while (value.endsWith(QChar(0))) value.chop(1);
    return value;
  }
  // 0 when missing: numeric rows with 0 are left out.
  double real(const char* key, long n = 0) const {
    const Exiv2::Exifdatum* datum = find(key);
    // Index n picks one component of a multi-value tag, such as the degrees, minutes and seconds
    // of a GPS coordinate. Asking past the stored count also gives 0.
    if (!datum || datum->count() <= n) return 0;
    const Exiv2::Rational r = datum->toRational(n);
    // A zero denominator yields 0 instead of a division, so it is treated like a missing value.
    return r.second == 0 ? 0 : static_cast<double>(r.first) / r.second;
  }
  long integer(const char* key) const {
    const Exiv2::Exifdatum* datum = find(key);
    // -1 marks a missing or empty tag. No code table in this file contains -1, so such tags show
    // nothing.
    return datum && datum->count() > 0 ? datum->toLong() : -1;
  }
  // "0230" as stored in the undefined version fields.
  QString version(const char* key) const {
    const Exiv2::Exifdatum* datum = find(key);
    if (!datum) return {};
    QString value;
    // Each stored component is taken as one character code, so a tag of N bytes becomes N
    // characters before trimming.
    for (long i = 0; i < datum->count(); ++i) value += QChar(static_cast<char16_t>(datum->toLong(i)));
    return value.trimmed();
  }

 private:
  const Exiv2::ExifData& mData;
};

QString nonZero(double value, const QString& format = QStringLiteral("%1")) {
  // Used for values where 0 means unknown. A focal length of 35 with "%1 mm" gives "35 mm", while
  // 0 gives an empty string and so no row.
  return value == 0 ? QString() : format.arg(number(value));
}

QString resolution(const TExif& exif, const char* key) {
  const double value = exif.real(key);
  if (value == 0) return {};
  // The one ResolutionUnit tag applies to both axes. XResolution 72 with unit 2 gives "72 Inch"; a
  // missing or unlisted unit gives just "72".
  const QString unit = coded(exif.integer("Exif.Image.ResolutionUnit"), {{2, "Inch"}, {3, "cm"}});
  return unit.isEmpty() ? number(value) : number(value) + u' ' + unit;
}

QString dateTime(const TExif& exif, const char* key, const char* subSeconds) {
  const QString text = exif.text(key);
  const QString sub = exif.text(subSeconds);
  // Sub-seconds are appended only when both parts exist: a time T with sub-second "45" gives
  // "T.45". A sub-second without a main time is dropped.
  return text.isEmpty() || sub.isEmpty() ? text : text + u'.' + sub;
}

QString degrees(const TExif& exif, const char* key, const char* refKey) {
  // Presence is tested on the tag itself, because real() returns 0 for missing components and 0 is
  // a valid coordinate.
  if (!exif.find(key)) return {};
  // Combines degrees, minutes and seconds. For 48, 51 and 30 this is 48 + 0.85 + 0.008333 =
  // 48.858333.
  const double value = exif.real(key, 0) + exif.real(key, 1) / 60 + exif.real(key, 2) / 3600;
  const QString ref = exif.text(refKey);
  // South and West references negate the value, so ref "S" with the value above gives "-48.858333"
  // at six decimals.
  const bool negative = ref.startsWith(u'S') || ref.startsWith(u'W');
  return QString::number(negative ? -value : value, 'f', 6);
}

}  // namespace

// Returns no rows when the TRegularFile check fails or when exiv2 returns no image.
TFileInformation::TRows TFileInformation::cameraRows(const QString& fullName) {
  TRows rows;
  // Mutes exiv2's log output for the whole process, so warnings about malformed tags do not reach
  // the console.
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  const TRegularFile file(fullName);
  if (!file.ok()) return rows;
  try {
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(file.descriptorPath()).toStdString());
    if (image.get() == nullptr) return rows;
    image->readMetadata();
    const TExif exif(image->exifData());
    const double exposure = exif.real("Exif.Photo.ExposureTime");
    const double shutter = exif.real("Exif.Photo.ShutterSpeedValue");
    const double aperture = exif.real("Exif.Photo.ApertureValue");
    const double maxAperture = exif.real("Exif.Photo.MaxApertureValue");
    add(rows, tr("Description"), exif.text("Exif.Image.ImageDescription"));
    add(rows, tr("Camera Model"), exif.text("Exif.Image.Make") + u' ' + exif.text("Exif.Image.Model"));
    add(rows, tr("Horizontal Resolution"), resolution(exif, "Exif.Image.XResolution"));
    add(rows, tr("Vertical Resolution"), resolution(exif, "Exif.Image.YResolution"));
    add(rows, tr("Software"), exif.text("Exif.Image.Software"));
    add(rows, tr("Date and Time"), dateTime(exif, "Exif.Image.DateTime", "Exif.Photo.SubSecTime"));
    add(rows, tr("Original Date and Time"),
        dateTime(exif, "Exif.Photo.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal"));
    add(rows, tr("Digitized Date and Time"),
        dateTime(exif, "Exif.Photo.DateTimeDigitized", "Exif.Photo.SubSecTimeDigitized"));
    add(rows, tr("Copyright"), exif.text("Exif.Image.Copyright"));
    // Shown as one over the rounded inverse: an exposure of 0.004 s gives 1/0.004 = 250, so "1/250
    // Seconds".
    add(rows, tr("Exposure Time"),
        exposure == 0 ? QString()
                      : QStringLiteral("1/%1 %2").arg(number(std::round(1 / exposure)), tr("Seconds")));
    add(rows, tr("F-Stop"), nonZero(exif.real("Exif.Photo.FNumber"), QStringLiteral("F%1")));
    add(rows, tr("Exposure Program"),
        coded(exif.integer("Exif.Photo.ExposureProgram"), {{1, "Manual"},
                                                           {2, "Normal"},
                                                           {3, "Aperture Priority"},
                                                           {4, "Shutter Priority"},
                                                           {5, "Creative Program"},
                                                           {6, "Action Program"},
                                                           {7, "Portrait Mode"},
                                                           {8, "Landscape Mode"}}));
    add(rows, tr("EXIF Version"), exif.version("Exif.Photo.ExifVersion"));
    // ShutterSpeedValue is an APEX value, so the time is 1/2^v. For v = 8, 2^8 = 256 gives
    // "1/256".
    add(rows, tr("Shutter Speed"),
        shutter == 0 ? QString() : QStringLiteral("1/%1").arg(number(std::round(std::pow(2.0, shutter)))));
    // ApertureValue is an APEX value, and the f-number is sqrt(2)^v rounded to one decimal. For v
    // = 3, 2.828 × 10 = 28.28 rounds to 28, which gives "F2.8".
    add(rows, tr("Aperture Value"),
        aperture == 0
            ? QString()
            : QStringLiteral("F%1").arg(number(std::round(std::pow(std::sqrt(2.0), aperture) * 10) / 10)));
    add(rows, tr("Brightness"), nonZero(exif.real("Exif.Photo.BrightnessValue")));
    add(rows, tr("Exposure Compensation"), nonZero(exif.real("Exif.Photo.ExposureBiasValue")));
    // The same APEX conversion as Aperture Value, applied to the maximum aperture tag.
    add(rows, tr("Max Aperture Value"),
        maxAperture == 0
            ? QString()
            : QStringLiteral("F%1").arg(number(std::round(std::pow(std::sqrt(2.0), maxAperture) * 10) / 10)));
    add(rows, tr("Subject Distance"),
        nonZero(exif.real("Exif.Photo.SubjectDistance"), QStringLiteral("%1 m")));
    add(rows, tr("Metering Mode"),
        coded(exif.integer("Exif.Photo.MeteringMode"), {{1, "Average"},
                                                        {2, "Center-weighted Average"},
                                                        {3, "Spot"},
                                                        {4, "Multi-Spot"},
                                                        {5, "Multi-Segment"},
                                                        {6, "Partial"}}));
    add(rows, tr("Lighting"),
        coded(exif.integer("Exif.Photo.LightSource"), {{1, "Daylight"},
                                                       {2, "Flourescent"},
                                                       {3, "Tungsten"},
                                                       {10, "Flash"},
                                                       {17, "Standard Light A"},
                                                       {18, "Standard Light B"},
                                                       {19, "Standard Light C"},
                                                       {20, "D55"},
                                                       {21, "D65"},
                                                       {22, "D75"}}));
    add(rows, tr("Flash"),
        coded(exif.integer("Exif.Photo.Flash"), {{0, "Not Used"},
                                                 {1, "Fired"},
                                                 {5, "Fired, No Strobe Return"},
                                                 {7, "Fired, with Strobe Return"}}));
    add(rows, tr("Focal Length"), nonZero(exif.real("Exif.Photo.FocalLength"), QStringLiteral("%1 mm")));
    add(rows, tr("FlashPix Version"), exif.version("Exif.Photo.FlashpixVersion"));
    add(rows, tr("Camera Orientation"),
        coded(exif.integer("Exif.Image.Orientation"), {{1, "Top Is Left Side"},
                                                       {2, "Top Is Right Side"},
                                                       {3, "Bottom Is Right Side"},
                                                       {4, "Bottom Is Left Side"},
                                                       {5, "Left Side Is Top"},
                                                       {6, "Right Side Is Top"},
                                                       {7, "Right Side Is Bottom"},
                                                       {8, "Left Side Is Bottom"}}));
    add(rows, tr("Color Space"),
        coded(exif.integer("Exif.Photo.ColorSpace"), {{1, "RGB"}, {65535, "Uncalibrated"}}));
    // A pixel dimension of 0, or a missing one (-1), gives an empty text and so no row.
    for (const auto& [name, key] : {std::pair{"Image Width", "Exif.Photo.PixelXDimension"},
                                    std::pair{"Image Height", "Exif.Photo.PixelYDimension"}}) {
      const long value = exif.integer(key);
      add(rows, tr(name), value > 0 ? QString::number(value) : QString());
    }
    add(rows, tr("Sound File"), exif.text("Exif.Photo.RelatedSoundFile"));
    // Both focal-plane rows depend on the X value alone. The Y row is then added as number()
    // prints it, which is "0" when Y is missing.
    if (exif.real("Exif.Photo.FocalPlaneXResolution") != 0) {
      add(rows, tr("Focal Plane Horz. Resolution"), number(exif.real("Exif.Photo.FocalPlaneXResolution")));
      add(rows, tr("Focal Plane Vert. Resolution"), number(exif.real("Exif.Photo.FocalPlaneYResolution")));
    }
    add(rows, tr("Exposure Index"), nonZero(exif.real("Exif.Photo.ExposureIndex")));
    add(rows, tr("Sensing Method"),
        coded(exif.integer("Exif.Photo.SensingMethod"), {{2, "Single Chip Color Area"}}));
    add(rows, tr("File Source"), coded(exif.integer("Exif.Photo.FileSource"), {{3, "Digital Still Camera"}}));
    add(rows, tr("Scene Type"), coded(exif.integer("Exif.Photo.SceneType"), {{1, "Directly Photographed"}}));
    add(rows, tr("Chroma Sample Point"),
        coded(exif.integer("Exif.Image.YCbCrPositioning"), {{1, "Centered"}, {2, "Data Point"}}));
    add(rows, tr("GPS Latitude"), degrees(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef"));
    add(rows, tr("GPS Longitude"),
        degrees(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef"));
    // Altitude is shown whenever the tag exists, even at 0 m. Reference 1 means below sea level,
    // so 120 with ref 1 shows "-120 m".
    if (exif.find("Exif.GPSInfo.GPSAltitude")) {
      const double altitude = exif.real("Exif.GPSInfo.GPSAltitude");
      add(rows, tr("GPS Altitude"),
          QStringLiteral("%1 m").arg(
              number(exif.integer("Exif.GPSInfo.GPSAltitudeRef") == 1 ? -altitude : altitude)));
    }
  } catch (const std::exception&) {
    // A damaged block shows no camera fields.
    return {};
  }
  return rows;
}

TFileInformation TFileInformation::read(const QString& fullName, TdmCatalogData* catalog,
                                        const TFormatRegistry* formats) {
  TFileInformation info;
  info.fullName = fullName;
  const QFileInfo disk(fullName);
  // Without a registry every file counts as Unsupported, so it gets no type row, no image probing
  // and no camera rows.
  const VKLType type = formats ? formats->getvkltype(fullName) : VKLType::Unsupported;
  int storage = 0;
  // fileID stays -1 unless an active catalog has an entry. The same lookup fills storage.
  if (catalog && catalog->active()) info.fileID = catalog->fullNameToFileID(fullName, &storage);
  // Storage value 1 takes the branch for content kept in the database. The size comes from the
  // catalog entry instead of the disk, and no file date is read.
  if (info.fileID >= 0 && storage == 1) {
    add(info.general, tr("DB Status"), tr("Stored within the database, %1").arg(catalog->dbRecord().name));
    add(info.general, tr("Original Path"), disk.absolutePath() + u'/');
    if (const auto entry = catalog->fileEntry(info.fileID))
      add(info.general, tr("File Size"), TDisplayDispatch::sizeText(entry->FileSize, 3));
  } else {
    // A zero-byte file and a missing file both report size 0, so neither gets a size row.
    if (disk.size() > 0) add(info.general, tr("File Size"), TDisplayDispatch::sizeText(disk.size(), 3));
    if (disk.exists())
      add(info.general, tr("File Date"), QLocale().toString(disk.lastModified(), QLocale::ShortFormat));
    add(info.general, tr("Folder"), disk.absolutePath() + u'/');
  }
  // For content held in the catalog, the attribute boxes stay at their defaults: unavailable and
  // unchecked.
  if (storage != 1) info.attributes = attributesOf(disk);
  TDesktopFileType types;
  if (disk.exists()) add(info.general, tr("Windows File Type"), types.GetWindowsTypeString(fullName));
  if (type != VKLType::Unsupported) add(info.general, tr("Q8 File Type"), GetVKLTypeName(type));
  // Only images that are regular files are probed. The Dimensions row appears only when the reader
  // can report a valid size.
  if (type == VKLType::Image && disk.isFile()) {
    QImageReader reader(fullName);
    if (reader.canRead()) {
      add(info.general, tr("Image Type"), QString::fromLatin1(reader.format()).toUpper());
      const QSize size = reader.size();
      if (size.isValid())
        add(info.general, tr("Dimensions"),
            QStringLiteral("%1 (w) x %2 (h)").arg(size.width()).arg(size.height()));
    }
  }
  // fileID >= 0 can only come from the lookup above, so here catalog is non-null and active.
  if (info.fileID >= 0) {
    // The stored case has already added its DB Status row at the top, so referenced files get
    // theirs here, after the type rows.
    if (storage != 1) add(info.general, tr("DB Status"), tr("Referenced by current DB"));
    info.description = catalog->getDescription(info.fileID);
    info.customFields = catalog->getCurrentFields(info.fileID, false);
    // Keywords with a group show as "group/name", for example "Places/Beach"; keywords without a
    // group show the bare name.
    for (const auto& row : TCatalogKeywords(*catalog).fileKeywords(info.fileID))
      info.keywords << (row.KeywordGroup.isEmpty() ? row.KeywordName
                                                   : row.KeywordGroup + u'/' + row.KeywordName);
  } else if (catalog && catalog->active()) {
    add(info.general, tr("DB Status"), tr("Not referenced by current DB"));
    // With no entry, the catalog is asked for its field grid with -1 and true, the same call
    // readSeveral makes.
    info.customFields = catalog->getCurrentFields(-1, true);
  }
  if (type == VKLType::Image && disk.isFile()) {
    const TFileTags::Iptc iptc = TFileTags::readIptc(fullName);
    add(info.general, tr("Photoshop Description"), iptc.caption);
    add(info.general, tr("Photoshop Keywords"), iptc.keywords.join(QStringLiteral(", ")));
    info.camera = cameraRows(fullName);
  }
  // The MP3 test looks only at the suffix. A Sound type from the registry also leads to a tag
  // read, and music stays empty when that read fails.
  info.musicFile = disk.suffix().compare(QStringLiteral("mp3"), Qt::CaseInsensitive) == 0;
  if (info.musicFile || type == VKLType::Sound) {
    TMusicTag tag;
    if (TMusicTag::read(fullName, tag)) info.music = tag;
  }
  return info;
}

// Works on a copy of files held in selection. Catalog IDs found here are returned to the caller,
// and the input list is left unchanged.
std::optional<TFileInformation> TFileInformation::readSeveral(const QList<TListedFile>& files,
                                                              TdmCatalogData* catalog, TProgress& progress) {
  TFileInformation info;
  info.selection = files;
  qint64 total = 0;
  int onDisk = 0, readOnly = 0, hidden = 0;
  QSet<QString> folders;
  QStringList unavailable;
  // Progress is shown only above 100 files. It is then updated once per file, before any work on
  // that file.
  const bool shown = files.size() > 100;
  for (qsizetype i = 0; i < files.size(); ++i) {
    TListedFile& file = info.selection[i];
    // A cancel hides the progress display and returns no result at all, not a partial one.
    if (shown &&
        !progress.update(tr("Calculating File Information"),
                         tr("Processing File %1 of %2").arg(i + 1).arg(files.size()), i + 1, files.size())) {
      progress.hide();
      return std::nullopt;
    }
    const QFileInfo disk(file.fullName);
    // Folders are collected before the stored check, so stored entries also count towards the
    // Folder/Folders row.
    folders.insert(disk.absolutePath() + u'/');
    // A folder listing does not say which of its files have entries.
    if (file.fileID < 0 && catalog && catalog->active()) file.fileID = catalog->fullNameToFileID(file.fullName);
    // Stored files add their catalog size but are not counted as on disk. They therefore never
    // affect the attribute boxes or the unavailable list.
    if (file.stored()) {
      if (const auto entry = catalog ? catalog->fileEntry(file.fileID) : std::nullopt)
        total += entry->FileSize;
      continue;
    }
    const TAttributes attributes = attributesOf(disk);
    // Missing paths and folders end up here by name and add nothing to the total size.
    if (!attributes.available) {
      unavailable << file.name;
      continue;
    }
    total += disk.size();
    ++onDisk;
    readOnly += attributes.readOnly == Qt::Checked;
    hidden += attributes.hidden == Qt::Checked;
  }
  add(info.general, tr("Total File Size"),
      TDisplayDispatch::sizeText(total, 1) + QStringLiteral(" (") + TDisplayDispatch::sizeText(total, 4) +
          u')');
  // An empty selection has no folders and reads "These files are in 0 folders".
  if (folders.size() == 1)
    add(info.general, tr("Folder"), tr("All files in %1").arg(*folders.begin()));
  else
    add(info.general, tr("Folders"), tr("These files are in %1 folders").arg(folders.size()));
  add(info.general, tr("Unavailable Files"), unavailable.join(QStringLiteral(", ")));
  // Maps each count against onDisk. With 3 files on disk, 0 gives Unchecked, 3 gives Checked, and
  // 1 or 2 give PartiallyChecked; with none on disk every box is Unchecked.
  const auto state = [onDisk](int count) {
    return count == 0 ? Qt::Unchecked : count == onDisk ? Qt::Checked : Qt::PartiallyChecked;
  };
  info.attributes = {onDisk > 0, state(readOnly), state(hidden)};
  if (catalog && catalog->active()) info.customFields = catalog->getCurrentFields(-1, true);
  // Uses the same filter as writeMusicTags, so the flag is set exactly when there is an MP3 file
  // to write.
  info.musicFile = !musicFiles(files).isEmpty();
  if (shown) progress.hide();
  return info;
}

TStatus TFileInformation::writeMusicTags(const QList<TListedFile>& files,
                                         const std::function<TMusicTag(TMusicTag)>& fill, TProgress& progress) {
  const QList<TListedFile> songs = musicFiles(files);
  TStatus status;
  // The loop stops at the first failing status, and that status is returned.
  for (qsizetype i = 0; i < songs.size() && status; ++i) {
    const QString& file = songs[i].fullName;
    if (!progress.update(tr("Processing MP3 tags"), tr("Processing MP3 tags for %1").arg(file), i + 1,
                         songs.size())) {
      status = TStatus::cancelled();
      break;
    }
    TMusicTag tag;
    status = TMusicTag::read(file, tag);
    // NotFound from read is not treated as an error: the file still gets written with the tag that
    // fill returns.
    if (!status && status.code() == TStatus::Code::NotFound) status = TStatus::ok();
    // fill receives the tag by value and returns the tag that is written back.
    if (status) status = TMusicTag::write(file, fill(tag));
  }
  // The progress display is hidden on every exit from the loop, including cancel and failure.
  progress.hide();
  return status;
}

// Selects files by name suffix, not by format. Stored content and names that are no longer regular
// files on disk are skipped.
QList<TListedFile> TFileInformation::musicFiles(const QList<TListedFile>& files) {
  QList<TListedFile> songs;
  for (const TListedFile& file : files)
    if (!file.stored() && file.name.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive) &&
        QFileInfo(file.fullName).isFile())
      songs << file;
  return songs;
}

TStatus TFileInformation::setReadOnly(const QString& fullName, bool readOnly) {
  const QFile::Permissions writable =
      QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
  QFile::Permissions permissions = QFile::permissions(fullName);
  // Setting read-only clears all four write flags. Clearing it adds only owner and user write, so
  // the group and other write bits stay as they were.
  permissions = readOnly ? permissions & ~writable : permissions | QFile::WriteOwner | QFile::WriteUser;
  // A failing setPermissions, for example on a file owned by another user, becomes an ioError that
  // names the file.
  if (!QFile::setPermissions(fullName, permissions))
    return TStatus::ioError(
        tr("An error was encountered altering the attributes for the file, %1").arg(fullName));
  return TStatus::ok();
}
