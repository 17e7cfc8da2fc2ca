#include "TFileTags.h"

#include "common/TRegularFile.h"

#include <QFile>

#include <unistd.h>

#include <exiv2/exiv2.hpp>
#include <taglib/fileref.h>
#include <taglib/tfilestream.h>
#include <taglib/tag.h>

namespace {

QString cleaned(const std::string& text) {
  QString value = QString::fromStdString(text);
  value.replace(u'\r', u' ');
  return value.trimmed();
}

}  // namespace

namespace TFileTags {

Iptc readIptc(const QString& fileName) {
  Iptc result;
  // Damaged files are common in a collection; they are not worth a line on stderr each.
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  // Read through the checked descriptor: a FIFO under the name would block.
  const TRegularFile file(fileName);
  if (!file.ok()) return result;
  try {
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(file.descriptorPath()).toStdString());
    if (image.get() == nullptr) return result;
    image->readMetadata();
    const Exiv2::IptcData& iptc = image->iptcData();
    for (const Exiv2::Iptcdatum& datum : iptc) {
      if (datum.record() != Exiv2::IptcDataSets::application2) continue;
      if (datum.tag() == Exiv2::IptcDataSets::Caption) {
        result.caption = cleaned(datum.toString());
      } else if (datum.tag() == Exiv2::IptcDataSets::Keywords) {
        const QString keyword = cleaned(datum.toString());
        if (!keyword.isEmpty()) result.keywords << keyword;
      }
    }
  } catch (const std::exception&) {
    // An unreadable or damaged file simply has no tags.
    return {};
  }
  return result;
}

bool readId3(const QString& fileName, Id3& tags) {
  const TRegularFile checked(fileName);
  if (!checked.ok()) return false;
  // The tag reader reads the checked file through a descriptor of its own,
  // which it closes; it tells the format by the content.
  const int fd = ::dup(checked.fd());
  if (fd < 0) return false;
  TagLib::FileStream stream(fd, true);
  const TagLib::FileRef file(&stream, false);
  if (file.isNull() || !file.tag()) return false;
  const TagLib::Tag* tag = file.tag();
  tags.artist = QString::fromStdString(tag->artist().to8Bit(true)).trimmed();
  tags.genre = QString::fromStdString(tag->genre().to8Bit(true)).trimmed();
  tags.album = QString::fromStdString(tag->album().to8Bit(true)).trimmed();
  tags.year = tag->year() > 0 ? QString::number(tag->year()) : QString();
  return true;
}

}  // namespace TFileTags
