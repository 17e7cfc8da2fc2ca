// Pictures from a camera folder or a scanner into a folder and the catalog.
#include "TAcquisition.h"

#include "catalog/TdmCatalogData.h"
#include "common/TFreeFileName.h"
#include "common/TProgress.h"
#include "common/TSafeFile.h"
#include "intake/TFileMask.h"
#include "intake/TGphotoCamera.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Files are read in 1 MiB pieces, so copying or comparing a large picture never holds it whole in
// memory.
constexpr qint64 kChunk = 1 << 20;

QString tr(const char* text) {
  return QCoreApplication::translate("TAcquisition", text);
}

// Equal size and equal bytes, read back from the file system.
bool sameContent(const QString& a, const QString& b) {
  QFile first(a);
  QFile second(b);
  if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)) return false;
  // The sizes are compared first, so files of different length are refused without being read.
  if (first.size() != second.size()) return false;
  while (!first.atEnd()) {
    const QByteArray left = first.read(kChunk);
    // An empty read before the end counts as a mismatch. When the first file is done, the second
    // must be at its end too.
    if (left.isEmpty() || second.read(kChunk) != left) return false;
  }
  return second.atEnd();
}

}  // namespace

TAcquisition::TAcquisition(TdmCatalogData* catalog, TProgress& progress)
    : mCatalog(catalog), mProgress(progress) {}

bool TAcquisition::sameFolder(const QString& a, const QString& b) {
  struct stat first {};
  struct stat second {};
  // Either stat failing gives false, so a missing folder never counts as the same as another.
  if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
      ::stat(QFile::encodeName(b).constData(), &second) != 0)
    return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QStringList TAcquisition::cameraFiles(const QString& folder, const TFileMask& mask, TStatus& status) {
  status = TStatus::ok();
  const QDir dir(folder);
  if (!dir.exists() || !dir.isReadable()) {
    status = TStatus::ioError(tr("Error encountered retrieving images from this device") +
                              QStringLiteral(": ") + folder);
    return {};
  }
  QStringList files;
  // Only the folder's own files are listed first, in name order as QDir gives them.
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name))
    if (mask.matches(info.fileName())) files.append(info.absoluteFilePath());
  if (!files.isEmpty()) return files;
  // Cameras keep their pictures in sub-folders (DCIM/100CANON/...).
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    if (mask.matches(it.fileName())) files.append(it.filePath());
  }
  // The recursive walk's order is not defined, so the whole list is sorted to make the result
  // repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

bool TAcquisition::canSaveAs(const QString& extension) {
  // The leading dot is dropped and the case lowered, so ".JPG" and "jpg" both look up "jpg". An
  // empty extension gives false.
  const QByteArray format = extension.mid(extension.startsWith(u'.') ? 1 : 0).toLower().toLatin1();
  return !format.isEmpty() && QImageWriter::supportedImageFormats().contains(format);
}

TStatus TAcquisition::prepareDestination(const TOptions& options, QString& folder) const {
  folder = QDir::cleanPath(options.destination);
  // cleanPath turns "" into "" and "./" into ".", and both mean no folder was given.
  if (folder.isEmpty() || folder == u".")
    return TStatus::invalid(tr("You have not specified a folder to copy your images to."));
  if (!QDir().mkpath(folder)) return TStatus::ioError(tr("The folder %1 could not be created.").arg(folder));
  // The trailing slash lets callers append a file name directly.
  if (!folder.endsWith(u'/')) folder += u'/';
  return TStatus::ok();
}

void TAcquisition::insert(const QString& file, TReport& report) {
  if (!mCatalog) return;
  // The destination becomes a source folder when it is not one yet.
  const QString folder = QFileInfo(file).path() + QLatin1Char('/');
  // insertpath runs only when pathToPathID gives a negative value, meaning the folder is not a
  // source folder yet.
  if (mCatalog->pathToPathID(folder) < 0 && mCatalog->insertpath(folder) < 0) {
    report.failed.append({file, tr("not inserted into the database: its folder could not be added")});
    return;
  }
  if (mCatalog->insertFileIntoDB(file))
    report.inserted.append(file);
  else
    report.failed.append({file, tr("not inserted into the database")});
}

TAcquisition::TReport TAcquisition::copyFromDrive(const QStringList& files, const TOptions& options) {
  TSource drive;
  drive.fetch = [](const QString& file, QIODevice& out) {
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) return TStatus::ioError(source.errorString());
    while (!source.atEnd()) {
      const QByteArray chunk = source.read(kChunk);
      // A short write fails the whole fetch, so a partial copy is never reported as good.
      if (chunk.isEmpty() || out.write(chunk) != chunk.size())
        return TStatus::ioError(tr("An error was encountered while transferring an image from your camera."));
    }
    return TStatus::ok();
  };
  // Both files are read back from the file system, not from any buffer, so what is checked is what
  // the disk holds.
  drive.matches = [](const QString& file, const QString& copy) { return sameContent(file, copy); };
  drive.remove = [](const QString& file) {
    QFile camera(file);
    return camera.remove()
               ? TStatus::ok()
               : TStatus::ioError(tr("could not be deleted from the camera: %1").arg(camera.errorString()));
  };
  return copyEach(files, drive, options);
}

TAcquisition::TReport TAcquisition::copyFromCamera(TGphotoCamera& camera, const QStringList& files,
                                                   const TOptions& options) {
  // One picture is held at a time: the bytes the camera sent, and the size it gave.
  QByteArray held;
  // -1 until camera.read reports a size. A size it reports is checked against the bytes it sent.
  qint64 heldSize = -1;
  TSource usb;
  usb.fetch = [&](const QString& file, QIODevice& out) {
    if (const TStatus read = camera.read(file, held, heldSize); !read) return read;
    if (out.write(held) != held.size())
      return TStatus::ioError(tr("An error was encountered while transferring an image from your camera."));
    return TStatus::ok();
  };
  usb.matches = [&](const QString&, const QString& copy) {
    // The copy is compared with the held bytes instead of being fetched from the camera again.
    // held belongs to the file fetched last, which is the one copyEach verifies next.
    if (heldSize >= 0 && heldSize != held.size()) return false;
    QFile written(copy);
    return written.open(QIODevice::ReadOnly) && written.size() == held.size() && written.readAll() == held;
  };
  // The lambdas capture held, heldSize and camera by reference. They are used only inside
  // copyEach, which finishes before this function returns.
  usb.remove = [&camera](const QString& file) { return camera.remove(file); };
  return copyEach(files, usb, options);
}

TAcquisition::TReport TAcquisition::copyEach(const QStringList& files, const TSource& source,
                                             const TOptions& options) {
  TReport report;
  QString folder;
  if (const TStatus ready = prepareDestination(options, folder); !ready) {
    report.failed.append({options.destination, ready.message()});
    return report;
  }
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString& file = files[i];
    const QFileInfo info(file);
    // A false return from update means the user cancelled. Files already done keep their entries
    // in the report.
    if (!mProgress.update(tr("Acquiring Images"), tr("Acquiring the Image, %1").arg(info.fileName()), i,
                          files.size())) {
      report.cancelled = true;
      break;
    }
    // With stem "Photo", "IMG_1.JPG" becomes "Photo.JPG", and a file without a suffix becomes
    // plain "Photo". freeName then turns a taken name into "Photo 2.JPG" and so on.
    const QString name =
        options.stem.isEmpty()
            ? info.fileName()
            : options.stem + (info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix());
    const QString target = TFreeFileName::freeName(folder + name, QStringLiteral(" "));
    if (target.isEmpty()) {
      report.failed.append({file, tr("no free name in %1").arg(folder)});
      continue;
    }
    // fetched is kept apart from the write result so the report names the real cause. A failed
    // fetch gives its own message; a good fetch with a failed write gives the write's.
    TStatus fetched;
    const TStatus written = TSafeFile::write(target, [&](QIODevice& out) {
      fetched = source.fetch(file, out);
      return bool(fetched);
    });
    if (!written) {
      report.failed.append({file, fetched ? written.message() : fetched.message()});
      continue;
    }
    // Runs between writing and verifying, so a test can change the copy and check that it is
    // refused.
    if (mBeforeVerify) mBeforeVerify(target);
    // The camera's file may go only once its copy is known good and on disk.
    if (!source.matches(file, target) || !TSafeFile::syncFolder(folder)) {
      // A copy that failed verification or syncing is removed, so no doubtful copy is left behind.
      QFile::remove(target);
      report.failed.append(
          {file, tr("the copy did not read back equal to the camera's file; nothing was deleted")});
      continue;
    }
    report.retrieved.append(target);
    // A failed catalog insert does not undo the copy: the file stays in retrieved and also appears
    // under failed.
    insert(target, report);
    if (options.deleteFromCamera) {
      // Deletion is reached only after a verified, synced copy. A failed deletion is reported but
      // does not stop the loop.
      if (const TStatus removed = source.remove(file); removed)
        report.deleted.append(file);
      else
        report.failed.append({file, removed.message()});
    }
  }
  mProgress.hide();
  return report;
}

TAcquisition::TReport TAcquisition::saveScanned(const QList<QImage>& images, const QString& extension,
                                                const TOptions& options) {
  TReport report;
  QString folder;
  if (const TStatus ready = prepareDestination(options, folder); !ready) {
    report.failed.append({options.destination, ready.message()});
    return report;
  }
  // The suffix always starts with a dot, so "png" and ".png" give the same name and format.
  const QString suffix = extension.startsWith(u'.') ? extension : QStringLiteral(".") + extension;
  // The name says the format: one that cannot be written is refused, never swapped.
  if (!canSaveAs(suffix)) {
    report.failed.append({suffix, tr("pictures cannot be saved as %1 files here; choose another format")
                                      .arg(suffix.mid(1).toUpper())});
    return report;
  }
  const QByteArray format = suffix.mid(1).toLower().toLatin1();
  const QString stem = options.stem.isEmpty() ? QStringLiteral("Image") : options.stem;
  for (qsizetype i = 0; i < images.size(); ++i) {
    const QString label = tr("picture %1").arg(i + 1);
    if (images[i].isNull()) {
      report.failed.append({label, tr("the device gave an empty picture")});
      continue;
    }
    // Every picture starts from the same name, so freeName gives Image.png, Image 2.png, and so on
    // in turn.
    const QString target = TFreeFileName::freeName(folder + stem + suffix, QStringLiteral(" "));
    if (target.isEmpty()) {
      report.failed.append({label, tr("no free name in %1").arg(folder)});
      continue;
    }
    const TStatus written = TSafeFile::write(target, [&](QIODevice& out) {
      QImageWriter writer(&out, format);
      // Quality is set only for JPEG, the one format that uses options.jpegQuality.
      if (format == "jpg" || format == "jpeg") writer.setQuality(options.jpegQuality);
      return writer.write(images[i]);
    });
    if (!written) {
      report.failed.append({label, tr("An error was encountered while saving the acquired image.") +
                                       QStringLiteral(" ") + written.message()});
      continue;
    }
    report.retrieved.append(target);
    insert(target, report);
  }
  return report;
}
