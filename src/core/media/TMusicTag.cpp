/*
 * Reads and writes a music file's common tag fields through the tag library. Reading goes through
 * a descriptor that TRegularFile has already checked, and the audio properties are not parsed.
 * Writing copies the whole file to a hidden temporary file in the same folder and tags the copy.
 * It then syncs the copy and renames it over the original, so the original is untouched until the
 * rename.
 */
#include "TMusicTag.h"

#include "common/TRegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <unistd.h>

#include <taglib/fileref.h>
#include <taglib/id3v1genres.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>

namespace {

QString text(const TagLib::String& value) {
  // Tag text becomes UTF-8 and has surrounding blanks trimmed, so padded ID3v1 fields compare
  // clean.
  return QString::fromStdString(value.to8Bit(true)).trimmed();
}
TagLib::String tagText(const QString& value) {
  return TagLib::String(value.toStdString(), TagLib::String::UTF8);
}

}  // namespace

TStatus TMusicTag::read(const QString& file, TMusicTag& tag) {
  // Read through the checked descriptor: a FIFO under the name never blocks.
  const TRegularFile checked(file);
  if (!checked.ok()) return TStatus::ioError(tr("%1 cannot be read.").arg(file));
  // dup gives the stream a descriptor of its own, separate from the one checked keeps.
  const int fd = ::dup(checked.fd());
  if (fd < 0) return TStatus::ioError(tr("%1 cannot be read.").arg(file));
  TagLib::FileStream stream(fd, true);
  // The second argument turns off reading audio properties; only the tag is needed.
  const TagLib::FileRef ref(&stream, false);
  if (ref.isNull() || !ref.tag()) return TStatus::notFound(tr("Error encountered while reading MP3 tags!"));
  const TagLib::Tag* t = ref.tag();
  tag.artist = text(t->artist());
  tag.title = text(t->title());
  tag.album = text(t->album());
  tag.comment = text(t->comment());
  tag.genre = text(t->genre());
  // Unsigned track and year values from the library are cast to int; 0 means none.
  tag.track = static_cast<int>(t->track());
  tag.year = static_cast<int>(t->year());
  return TStatus::ok();
}

TStatus TMusicTag::write(const QString& file, const TMusicTag& tag) {
  const QString failed =
      tr("An error was encountered while attemting to save your tag changes.  Please ensure that "
         "the file is not being played in another window.");
  const QFileInfo info(file);
  if (!info.isFile()) return TStatus::notFound(failed);
  // The copy keeps the file's permissions; it takes the original's place only once tagged.
  QTemporaryFile copy(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                      QStringLiteral(".XXXXXX.part"));
  copy.setAutoRemove(true);
  QFile original(file);
  if (!copy.open() || !original.open(QIODevice::ReadOnly)) return TStatus::ioError(failed);
  char buffer[1 << 16];
  // The copy is made in 64 KiB blocks; a short write abandons it, and auto-remove deletes it.
  for (qint64 n; (n = original.read(buffer, sizeof buffer)) > 0;)
    if (copy.write(buffer, n) != n) return TStatus::ioError(failed);
  if (!copy.flush() || !copy.setPermissions(original.permissions())) return TStatus::ioError(failed);
  {
    TagLib::FileRef ref(QFile::encodeName(copy.fileName()).constData(), false);
    if (ref.isNull() || !ref.tag()) return TStatus::invalid(failed);
    TagLib::Tag* t = ref.tag();
    t->setArtist(tagText(tag.artist));
    t->setTitle(tagText(tag.title));
    t->setAlbum(tagText(tag.album));
    t->setComment(tagText(tag.comment));
    t->setGenre(tagText(tag.genre));
    // Negative track or year values are written as 0.
    t->setTrack(static_cast<unsigned>(std::max(0, tag.track)));
    t->setYear(static_cast<unsigned>(std::max(0, tag.year)));
    if (!ref.save()) return TStatus::ioError(failed);
  }
  // fsync puts the tagged bytes on disk before the rename makes them the file.
  if (::fsync(copy.handle()) != 0 || ::rename(QFile::encodeName(copy.fileName()).constData(),
                                              QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
    return TStatus::ioError(failed);
  // After the rename the temporary name no longer exists, so auto-remove is turned off.
  copy.setAutoRemove(false);
  return TStatus::ok();
}

QStringList TMusicTag::genres() {
  QStringList names;
  // The names are trimmed and sorted ignoring case.
  for (const TagLib::String& name : TagLib::ID3v1::genreList()) names << text(name);
  names.sort(Qt::CaseInsensitive);
  return names;
}
