// One recipe applied to many pictures, each on a worker, outputs placed safely.
#include "TBatchConvert.h"

#include "catalog/TFileChecksum.h"
#include "catalog/TdmCatalogData.h"
#include "common/TModalResult.h"
#include "common/TProgress.h"
#include "common/TSafeFile.h"
#include "fileops/TDiskTransfer.h"
#include "imaging/TImageEffects.h"
#include "imaging/TPictureDecoder.h"
#include "imaging/TPictureSaver.h"
#include "platform/TTrash.h"
#include "storage/TFileStorage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("TBatchConvert", text);
}

// {name} is replaced by the source's complete base name, and {n} by the first free number from 1.
const QString kName = QStringLiteral("{name}");
const QString kNumber = QStringLiteral("{n}");

QByteArray native(const QString& path) {
  return QFile::encodeName(path);
}

// lstat does not follow links, so a dangling symbolic link at a name also counts as taken.
bool exists(const QString& path) {
  struct stat info {};
  return ::lstat(native(path).constData(), &info) == 0;
}

bool isJpegFormat(const QByteArray& format) {
  return format == "jpg" || format == "jpeg";
}

// Judged by the first bytes alone, so a JPEG that QImageReader names no format for is still
// treated as a picture.
bool isJpegContent(const QByteArray& bytes) {
  return bytes.startsWith("\xFF\xD8\xFF");
}

QString errnoText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

bool resizes(const QSize& wanted) {
  return wanted.width() > 0 || wanted.height() > 0;
}

// Both percents must be positive. When they are, resizedTo uses them and ignores resize.
bool byPercent(const TBatchConvert::TRecipe& recipe) {
  return recipe.percent.width() > 0 && recipe.percent.height() > 0;
}

// The size a picture of `size` takes under the recipe's resize. By percent:
// each side scaled. By size: both sides given, the largest of the picture's
// shape that fits them (or exactly them without keepAspect); one side, that
// side and the other in proportion. With noStretch a picture smaller than
// the sides given keeps its size.
QSize resizedTo(const QSize& size, const TBatchConvert::TRecipe& recipe) {
  // An empty size is returned unchanged, so the proportional branches never divide by zero.
  if (size.isEmpty()) return size;
  // Example: 1000x500 at 50% by 50% gives 500x250. qMax keeps each side at least 1 pixel.
  if (byPercent(recipe))
    return {qMax(1, qRound(double(size.width()) * recipe.percent.width() / 100)),
            qMax(1, qRound(double(size.height()) * recipe.percent.height() / 100))};
  const QSize wanted = recipe.resize;
  // Example: wanted 800x0 and a 640x480 picture keep 640x480. A 1000x480 picture is not smaller in
  // width, so it goes on to be resized.
  if (recipe.noStretch && (wanted.width() <= 0 || size.width() < wanted.width()) &&
      (wanted.height() <= 0 || size.height() < wanted.height()))
    return size;
  if (wanted.width() > 0 && wanted.height() > 0)
    return recipe.keepAspect ? size.scaled(wanted, Qt::KeepAspectRatio) : wanted;
  if (wanted.width() > 0)
    return {wanted.width(), qMax(1, qRound(double(size.height()) * wanted.width() / size.width()))};
  if (wanted.height() > 0)
    return {qMax(1, qRound(double(size.width()) * wanted.height() / size.height())), wanted.height()};
  return size;
}

// What the bytes are, by their content: an animated GIF (two or more
// frames), or no picture format the readers know.
TBatchConvert::TFileResult::Skip skipOf(const QByteArray& bytes) {
  // QBuffer takes a modifiable array, so a local one wraps the caller's const bytes.
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format();
  if (format == "gif" && reader.imageCount() >= 2) return TBatchConvert::TFileResult::Skip::AnimatedGif;
  // Content that matches the JPEG check is never NonImage, even when the reader finds no format.
  return format.isEmpty() && !isJpegContent(bytes) ? TBatchConvert::TFileResult::Skip::NonImage
                                                   : TBatchConvert::TFileResult::Skip::None;
}

// The recipe's pixel steps after the turn, in their order; null with the
// reason in error when one could not be made.
QImage processed(QImage image, const QSize& fullSize, const TBatchConvert::TRecipe& recipe,
                 const TImageOverlay::TFacts& facts, QString& error) {
  // The order is turn, resize, enhance, border, overlay and depth. Each step that yields a null
  // image stops with its own reason.
  if (recipe.angle != 0) {
    image = TImageEffects::rotate(image, recipe.angle, recipe.angleBackground);
    if (image.isNull()) return (error = tr("could not be turned")), QImage();
  }
  if (resizes(recipe.resize) || byPercent(recipe)) {
    // Without a turn, the size is judged on the picture's full size, not on the decoded image,
    // which a fast decode may have reduced. A transform that swaps sides then swaps the full size
    // too. Example: 4000x3000 swapped becomes 3000x4000.
    QSize full = recipe.angle != 0 ? image.size() : fullSize;
    if (recipe.transform.swapsSides() && recipe.angle == 0) full.transpose();
    const QSize size = resizedTo(full, recipe);
    // The decoded image may already be the target size, and then it is not resized again.
    if (size != image.size()) image = TImageEffects::resize(image, size, recipe.highQuality);
    if (image.isNull()) return (error = tr("could not be resized")), QImage();
  }
  // Pictures under 24 bits a pixel skip enhancing. A null result keeps the image as it was.
  if (recipe.enhance && image.depth() >= 24) {
    // A picture with a channel of one level only has nothing to stretch.
    const QImage enhanced = TImageEffects::enhanceColours(image);
    if (!enhanced.isNull()) image = enhanced;
  }
  if (recipe.borderWidth > 0) {
    image = recipe.borderTexture.isNull() ? TImageEffects::addBorder(image, recipe.borderWidth, recipe.borderColour)
                                          : TImageEffects::addBorder(image, recipe.borderWidth, recipe.borderTexture);
    if (image.isNull()) return (error = tr("the border could not be added")), QImage();
  }
  if (recipe.overlay) {
    TImageOverlay::TResult drawn = TImageOverlay::draw(image, *recipe.overlay, facts);
    if (drawn.image.isNull()) return (error = drawn.error), QImage();
    image = drawn.image;
  }
  // The depth comes last: the border and overlay would bring true colour back.
  if (recipe.depth) {
    image = TImageEffects::reduceColours(image, *recipe.depth);
    if (image.isNull()) return (error = tr("its colour depth could not be set")), QImage();
  }
  return image;
}

QByteArray encoded(const QImage& image, const QByteArray& format, int quality, const QByteArray& source,
                   QString& error) {
  // JPEG goes through encodeJpeg, which is handed the source bytes only when they are JPEG
  // themselves. Other formats go through QImageWriter.
  if (isJpegFormat(format)) {
    TImageTransform::TResult result =
        TImageTransform::encodeJpeg(image, quality, isJpegContent(source) ? source : QByteArray());
    if (!result.ok()) error = result.error;
    return result.bytes;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The writer knows TIFF only as "tiff". Quality is passed only to WebP here; PNG, BMP and TIFF
  // take none.
  QImageWriter writer(&buffer, format == "tif" ? QByteArrayLiteral("tiff") : format);
  if (format == "webp") writer.setQuality(quality);
  if (!writer.write(image)) {
    error = writer.errorString();
    return {};
  }
  return bytes;
}

// Writes bytes to a new hidden file beside `output`, synced and read back
// equal; returns its name, or empty with the reason.
QString writeBeside(const QString& output, const QByteArray& bytes, mode_t mode, QString& error) {
  // The temporary file lies in the output's folder, so the later rename stays within one file
  // system.
  const QString temporary = TDiskTransfer::temporaryName(output, QStringLiteral("convert"));
  // O_EXCL makes the open fail rather than reuse a file already at that name. The mode is still
  // reduced by the process umask.
  const int fd = ::open(native(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    error = tr("%1 cannot be written: %2").arg(output, errnoText(errno));
    return {};
  }
  qint64 written = 0;
  // Short writes continue from where they stopped, and EINTR retries. A zero or other failing
  // write ends the loop short.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += n;
  }
  // errno from the write loop is kept before fsync and close can change it.
  const int writeError = errno;
  const bool synced = written == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) {
    error = tr("%1 cannot be written: %2").arg(output, errnoText(writeError));
    ::unlink(native(temporary).constData());
    return {};
  }
  QFile back(temporary);
  // Comparing the reread bytes catches a write the disk did not keep as given. On a mismatch the
  // temporary file is removed.
  if (!back.open(QIODevice::ReadOnly) || back.readAll() != bytes) {
    error = tr("%1 did not read back as written").arg(output);
    ::unlink(native(temporary).constData());
    return {};
  }
  return temporary;
}

}  // namespace

int TBatchConvert::TReport::failed() const {
  int count = 0;
  // Cancelled files count as failed here too, since only done and skipped files are left out.
  for (const TFileResult& file : files) count += file.done || file.skipped != TFileResult::Skip::None ? 0 : 1;
  return count;
}

int TBatchConvert::TReport::skipped(TFileResult::Skip why) const {
  int count = 0;
  for (const TFileResult& file : files) count += file.skipped == why ? 1 : 0;
  return count;
}

// True when nothing but the transform applies. Together with JPEG in and out, this allows moving
// the coded blocks instead of decoding.
bool TBatchConvert::TRecipe::onlyTurns() const {
  return angle == 0 && !resizes(resize) && !byPercent(*this) && !enhance && !depth && borderWidth <= 0 && !overlay;
}

QStringList TBatchConvert::formats() {
  return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("tif"),
          QStringLiteral("tiff"), QStringLiteral("webp"), QStringLiteral("bmp")};
}

TStatus TBatchConvert::check(const TOptions& options) {
  const QByteArray format = options.recipe.format;
  // GIF and PCX get their own message before the general list check, as neither is in formats().
  if (format == "gif" || format == "pcx")
    return TStatus::invalid(tr("%1 pictures cannot be written; choose another format").arg(QString::fromLatin1(format).toUpper()));
  if (!formats().contains(QString::fromLatin1(format)))
    return TStatus::invalid(tr("cannot convert to \"%1\"; the formats are %2")
                                .arg(QString::fromLatin1(format), formats().join(QStringLiteral(", "))));
  // Maps the recipe's extension to the name QImageWriter lists, e.g. "jpg" to "jpeg".
  const QByteArray writerName = format == "tif" ? QByteArrayLiteral("tiff") : format == "jpg" ? QByteArrayLiteral("jpeg") : format;
  if (!QImageWriter::supportedImageFormats().contains(writerName))
    return TStatus::failed(tr("this system cannot write %1 pictures").arg(QString::fromLatin1(format)));
  if (options.pattern.contains(u'/') || options.pattern.contains(QChar(0)))
    return TStatus::invalid(tr("a name pattern cannot contain \"/\": outputs go into the output folder"));
  if (options.recipe.quality < 1 || options.recipe.quality > 100)
    return TStatus::invalid(tr("the quality is a number from 1 to 100"));
  // A folder that does not exist yet passes; run creates it.
  if (!options.folder.isEmpty() && QFileInfo(options.folder).exists() && !QFileInfo(options.folder).isDir())
    return TStatus::invalid(tr("%1 is not a folder").arg(options.folder));
  return TStatus::ok();
}

// Returns one output per source, in order, with problems filled in parallel. A source with a
// problem gets an empty output. claimed keeps two sources of one run from getting the same name;
// exists catches files already on disk.
QStringList TBatchConvert::plan(const QList<TSource>& sources, const TOptions& options, QStringList& problems) {
  QStringList outputs;
  problems.clear();
  QSet<QString> claimed;
  const QString pattern = options.pattern.isEmpty() ? kName : options.pattern;
  const QString extension = u'.' + QString::fromLatin1(options.recipe.format);
  const auto free = [&claimed](const QString& name) { return !claimed.contains(name) && !exists(name); };
  for (const TSource& from : sources) {
    const QString& source = from.file;
    // The base name comes from known(), not from the file actually read.
    const QFileInfo info(from.known());
    QString folder = options.folder.isEmpty() ? info.absolutePath() : QDir(options.folder).absolutePath();
    if (!folder.endsWith(u'/')) folder += u'/';
    QString named = pattern;
    named.replace(kName, info.completeBaseName());
    QString output;
    QString problem;
    // Example: pattern "{name}-{n}" for photo.jpg to PNG tries photo-1.png, then photo-2.png if
    // that is taken. overwrite plays no part here, nor in the scheme without placeholders.
    if (pattern.contains(kNumber)) {
      for (int n = 1; n < 1'000'000 && output.isEmpty(); ++n) {
        const QString candidate = folder + QString(named).replace(kNumber, QString::number(n)) + extension;
        if (free(candidate)) output = candidate;
      }
      if (output.isEmpty()) problem = tr("no free name in %1").arg(folder);
    } else if (pattern.contains(kName)) {
      output = folder + named + extension;
      if (claimed.contains(output)) {
        problem = tr("another file of this run is written to %1").arg(output);
      } else if (exists(output) && !options.overwrite) {
        problem = TFileChecksum::sameFile(source, output) ? tr("%1 is the picture itself").arg(output)
                                                          : tr("%1 exists").arg(output);
      }
    } else {
      // The numbered scheme: the text itself, then text_2, text_3, ...
      output = folder + named + extension;
      for (int n = 2; !free(output) && n < 1'000'000; ++n) output = folder + named + u'_' + QString::number(n) + extension;
      if (!free(output)) problem = tr("no free name in %1").arg(folder);
    }
    // A problem clears the output, so the run reports the problem instead of converting.
    if (!problem.isEmpty()) output.clear();
    if (!output.isEmpty()) claimed.insert(output);
    outputs.append(output);
    problems.append(problem);
  }
  return outputs;
}

// Runs on worker threads and uses no catalog data. Every failure returns with a message and done
// false, and the output is put in place only after the whole picture is written.
TBatchConvert::TFileResult TBatchConvert::convertOne(const TSource& from, const QString& output,
                                                     const TOptions& options, const TImageOverlay::TFacts& facts,
                                                     const std::atomic<bool>& cancel) const {
  const QString& source = from.file;
  TFileResult result{from.known(), {}, {}, false, false, {}};
  const TRecipe& recipe = options.recipe;
  struct stat sourceInfo {};
  // stat follows links, but the target must be a regular file. Its mode is kept for the case where
  // the source itself is replaced.
  if (::stat(native(source).constData(), &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) {
    result.message = tr("not a file that can be read");
    return result;
  }
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly)) {
    result.message = file.errorString();
    return result;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  result.skipped = skipOf(bytes);
  if (result.skipped != TFileResult::Skip::None) {
    result.message = result.skipped == TFileResult::Skip::AnimatedGif ? tr("an animated GIF; left out")
                                                                       : tr("not a picture; left out");
    return result;
  }

  QByteArray out;
  // The lossless route needs JPEG as the target format, JPEG content in the source and no step
  // beyond the transform.
  if (isJpegFormat(recipe.format) && isJpegContent(bytes) && recipe.onlyTurns()) {
    // Only a turn: the coded blocks move when the size allows it.
    TImageTransform::TResult turned = TImageTransform::jpeg(bytes, recipe.transform, recipe.lossless, recipe.quality);
    if (!turned.ok()) {
      result.message = turned.error;
      return result;
    }
    out = turned.bytes;
    result.size = turned.size;
    result.lossless = turned.lossless;
  } else {
    // A reduction to a size of the picture's shape decodes a JPEG at the
    // smallest scale that still covers it.
    const bool fast = resizes(recipe.resize) && recipe.keepAspect && !byPercent(recipe) && recipe.angle == 0;
    // A zero side such as 400x0 is raised to 1, so the target never has a zero side.
    QSize target = fast ? recipe.resize.expandedTo(QSize(1, 1)) : QSize();
    // The decode happens before the transform, so a side-swapping transform needs the target in
    // the source's orientation.
    if (recipe.transform.swapsSides()) target.transpose();
    const TDecodedPicture decoded = TPictureDecoder::decode(
        source, target, fast ? TPictureDecoder::TSize::Fast : TPictureDecoder::TSize::Full, &cancel);
    if (!decoded.ok()) {
      result.message = decoded.cancelled ? tr("cancelled") : decoded.error;
      result.cancelled = decoded.cancelled;
      return result;
    }
    QString error;
    const QImage image =
        processed(TImageTransform::apply(decoded.image, recipe.transform), decoded.fullSize, recipe, facts, error);
    if (image.isNull()) {
      result.message = error;
      return result;
    }
    out = encoded(image, recipe.format, recipe.quality, bytes, error);
    if (out.isEmpty()) {
      result.message = tr("cannot be saved as %1: %2").arg(QString::fromLatin1(recipe.format), error);
      return result;
    }
    result.size = image.size();
  }

  // When the output is the source itself, the new file keeps the source's permission bits; any
  // other output starts from 0666.
  const bool replacing = TFileChecksum::sameFile(source, output);
  QString error;
  const QString temporary = writeBeside(output, out, replacing ? sourceInfo.st_mode & 07777 : 0666, error);
  if (temporary.isEmpty()) {
    result.message = error;
    return result;
  }
  // The mFault hook runs once the temporary file is complete. A failing status from it is handled
  // like a failed rename, and the temporary file is removed.
  TStatus status = mFault ? mFault(Step::Written, output) : TStatus::ok();
  // The last point where a cancel still leaves the output untouched.
  if (status && cancel.load()) status = TStatus::cancelled(tr("cancelled"));
  if (status) {
    // With overwrite, rename replaces any file at the output. Without it, the no-replace rename
    // from TDiskTransfer is used.
    if (options.overwrite) {
      status = ::rename(native(temporary).constData(), native(output).constData()) == 0
                   ? TStatus::ok()
                   : TStatus::ioError(tr("%1 cannot be put in place: %2").arg(output, errnoText(errno)));
    } else {
      status = TDiskTransfer::renameNoReplace(temporary, output);
    }
  }
  if (!status) {
    ::unlink(native(temporary).constData());
    result.message = status.message();
    result.cancelled = status.code() == TStatus::Code::Cancelled;
    return result;
  }
  // The file is in place but done stays false, so finish is not run, the source is kept and the
  // file counts as failed.
  if (!TSafeFile::syncFolder(QFileInfo(output).absolutePath())) {
    result.output = output;
    result.message = tr("the folder of %1 could not be synced").arg(output);
    return result;
  }
  result.output = output;
  result.done = true;
  return result;
}

// Runs on the calling thread after a done result. It returns an empty text on full success, or a
// message that replaces the result's.
QString TBatchConvert::finish(TFileResult& result, const TSource& source, const TOptions& options) {
  // The user's own original: the source file, or what a private copy was
  // made from (a file kept inside the catalog, an archive member), which is
  // never removed from where it is kept.
  QString original = result.source;
  bool onDisk = !source.privateCopy;
  if (mData && source.privateCopy && options.entries == Entries::Follow) {
    int method = -1;
    const qint64 fileID = mData->fullNameToFileID(original, &method);
    const std::optional<TdmCatalogData::TFileEntry> entry =
        fileID >= 0 && method == TFileStorage::kStored ? mData->fileEntry(fileID) : std::nullopt;
    if (entry) {
      // The entry leaves its stored bytes for the new file: they are first
      // written back to the entry's folder (or, when that is gone, beside the
      // new file), so the original is never lost.
      const QString folder = QFileInfo(entry->Path).isDir() ? QString() : QFileInfo(result.output).absolutePath();
      if (const TStatus status = TFileStorage(*mData).extract(fileID, folder); !status)
        return tr("written, but the catalog's copy of %1 could not be written to a folder, so its entry stays: %2")
            .arg(original, status.message());
      // The entry is read again because extraction gives it a new full name. original then names
      // that file on disk, so it can be followed or deleted like a plain source.
      const std::optional<TdmCatalogData::TFileEntry> extracted = mData->fileEntry(fileID);
      if (!extracted) return tr("written, but the entry of %1 is gone from the catalog").arg(original);
      original = extracted->fullName();
      onDisk = true;
    }
  }
  // When the output is the original itself, the original is never deleted.
  const bool replaced = onDisk && TFileChecksum::sameFile(original, result.output);
  const bool keepSource = replaced || !options.deleteOriginals || !onDisk;
  if (mData) {
    TPictureSaver saver(mData);
    const qint64 fileID = mData->fullNameToFileID(original);
    // The user asked for the entry to go along: its folder becomes a source
    // folder when it is not one yet.
    const QString folder = QFileInfo(result.output).absolutePath() + u'/';
    // Only when the entry goes along (follow or copy) and the output's folder is not known yet. A
    // failure here keeps the original.
    if (!replaced && fileID >= 0 && options.entries != Entries::Leave && mData->pathToPathID(folder) < 0 &&
        mData->insertpath(folder) < 0)
      return tr("written, but its folder could not be added to the catalog; %1 is kept").arg(original);
    if (replaced) {
      if (const TStatus status = saver.follow(original); !status) return status.message();
    } else if (fileID >= 0 && options.entries == Entries::Follow) {
      // The update counts as done only when it answers Yes.
      if (mData->updateFullNameReference(fileID, result.output, true) != toInt(TModalResult::Yes))
        return tr("written, but its catalog entry could not follow it; %1 is kept").arg(original);
      if (const TStatus status = saver.follow(result.output); !status) return status.message();
    } else if (fileID >= 0 && options.entries == Entries::Copy) {
      // The copy's ID is looked up by the output name, then given the original entry's current
      // fields.
      const qint64 copyID = mData->copyDBRecord(fileID, result.output) ? mData->fullNameToFileID(result.output) : -1;
      if (copyID < 0 || !mData->assignFieldsToFileID(copyID, mData->getCurrentFields(fileID, false)))
        return tr("written, but its catalog entry could not be copied; %1 is kept").arg(original);
    }
    // An entry still at the source (left, or copied) would be left behind.
    if (!keepSource && mData->fullNameToFileID(original) >= 0)
      return tr("written; %1 is kept, as its catalog entry stays with it (--entries follow moves it)").arg(original);
  }
  if (!keepSource) {
    // Deletion moves the original to the trash.
    if (const TStatus status = TTrash::moveToTrash(original); !status)
      return tr("written, but %1 could not be deleted: %2").arg(original, status.message());
  }
  // Reached only after the conversion went through; a private copy left off disk is reported as
  // kept.
  if (!onDisk && options.deleteOriginals)
    return tr("written; %1 is kept, as it is inside the catalog or an archive").arg(original);
  return {};
}

TBatchConvert::TReport TBatchConvert::run(const QStringList& sources, const TOptions& options) {
  QList<TSource> files;
  // Plain paths are sources without private copies.
  for (const QString& source : sources) files.append(TSource{source, {}, false});
  return run(files, options);
}

TBatchConvert::TReport TBatchConvert::run(const QList<TSource>& sources, const TOptions& options) {
  TReport report;
  // The report is filled first with one entry per source, in order, so every early return still
  // names each file.
  for (const TSource& source : sources) report.files.append(TFileResult{source.known(), {}, {}, false, false, {}});
  if (const TStatus status = check(options); !status) {
    for (TFileResult& file : report.files) file.message = status.message();
    return report;
  }
  if (!options.folder.isEmpty() && !QDir().mkpath(options.folder)) {
    for (TFileResult& file : report.files) file.message = tr("the folder %1 could not be created").arg(options.folder);
    return report;
  }
  QStringList problems;
  const QStringList outputs = plan(sources, options, problems);
  // What an overlay may name, gathered here: the catalog is this thread's.
  std::vector<TImageOverlay::TFacts> facts(static_cast<size_t>(sources.size()));
  if (options.recipe.overlay) {
    for (qsizetype i = 0; i < sources.size(); ++i) {
      TImageOverlay::TFacts& fact = facts[size_t(i)];
      fact.fileName = QFileInfo(sources[i].known()).fileName();
      fact.fileDate = QFileInfo(sources[i].file).lastModified();
      const qint64 fileID = mData ? mData->fullNameToFileID(sources[i].known()) : -1;
      if (fileID >= 0) fact.description = mData->getDescription(fileID);
    }
  }

  const QString title = tr("Batch Conversion");
  const qsizetype total = sources.size();
  std::atomic<bool> cancel{false};
  std::atomic<qsizetype> next{0};
  std::mutex lock;
  std::condition_variable finished;
  std::condition_variable resumed;
  bool paused = false;  // while the failure question is asked; under lock
  std::vector<std::optional<TFileResult>> results(static_cast<size_t>(total));
  // Each worker waits while the failure question is open, then takes the next index. The atomic
  // increment gives each index to exactly one worker. A worker in the middle of a file finishes it
  // but takes no new one while paused.
  const auto work = [&] {
    for (;;) {
      {
        std::unique_lock<std::mutex> guard(lock);
        resumed.wait(guard, [&] { return !paused; });
      }
      const qsizetype i = next++;
      if (i >= total) return;
      const TSource& source = sources[i];
      // A planned problem, or a cancel, gives a result without reading the file.
      TFileResult result = !problems[i].isEmpty() ? TFileResult{source.known(), {}, {}, false, false, problems[i]}
                           : cancel.load() ? TFileResult{source.known(), {}, {}, false, false, tr("cancelled"), true}
                                           : convertOne(source, outputs[i], options, facts[size_t(i)], cancel);
      const std::lock_guard<std::mutex> guard(lock);
      results[size_t(i)] = std::move(result);
      finished.notify_one();
    }
  };
  // Between one thread and one per picture. Example: 8 ideal threads and 3 pictures start 3. With
  // no pictures no thread starts and the loop below never runs.
  const int workers = int(qMin<qsizetype>(qMax(1, QThread::idealThreadCount()), total));
  std::vector<std::thread> pool;
  for (int i = 0; i < workers; ++i) pool.emplace_back(work);

  // The catalog work, deletions and questions happen here, as each picture is done.
  std::vector<bool> handled(static_cast<size_t>(total), false);
  qsizetype done = 0;
  (void)mProgress.update(title, tr("Converting %1 pictures").arg(total), 0, total);
  // Waits up to 100 ms for a result, collects finished ones under the lock, then handles them
  // outside it, so workers can store their results meanwhile.
  while (done < total) {
    std::vector<qsizetype> ready;
    {
      std::unique_lock<std::mutex> guard(lock);
      finished.wait_for(guard, std::chrono::milliseconds(100));
      for (qsizetype i = 0; i < total; ++i)
        if (!handled[size_t(i)] && results[size_t(i)]) ready.push_back(i);
    }
    QCoreApplication::processEvents();  // a quit signal becomes a cancel
    for (qsizetype i : ready) {
      handled[size_t(i)] = true;
      TFileResult& result = *results[size_t(i)];
      // Catalog work and deletion run only for done files, on this thread.
      if (result.done) {
        const QString trouble = finish(result, sources[i], options);
        if (!trouble.isEmpty()) result.message = trouble;
      }
      report.files[i] = result;
      ++done;
      // The progress answering false turns into a cancel; the files not started then come back as
      // cancelled.
      if (!mProgress.update(title, QFileInfo(result.source).fileName(), done, total)) cancel.store(true);
      const bool failed = !result.done && !result.cancelled && result.skipped == TFileResult::Skip::None;
      // Asked only for real failures, before any cancel and while files remain. Answering no
      // cancels the rest.
      if (failed && !cancel.load() && mFailureQuestion && done < total) {
        {
          const std::lock_guard<std::mutex> guard(lock);
          paused = true;
        }
        const bool goOn = mFailureQuestion(result);
        {
          const std::lock_guard<std::mutex> guard(lock);
          paused = false;
        }
        resumed.notify_all();
        if (!goOn) cancel.store(true);
      }
    }
    // The progress is polled for a cancel even when no result arrived in the last wait.
    if (ready.empty() && mProgress.cancelled()) cancel.store(true);
  }
  // Every worker has returned once the next index passed total, so joining cannot hang.
  for (std::thread& thread : pool) thread.join();
  report.cancelled = cancel.load();
  mProgress.hide();
  return report;
}
