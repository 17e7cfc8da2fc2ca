/*
 * Lays out the chosen files as pages of thumbnails and paints every page through one routine,
 * paintPage(). JPEG page images, any paged device and PDF files, which go through that device
 * path, all use it. The constructor filters the items once; each page takes a consecutive slice of
 * them, and the layout gives every cell its picture box and caption band. The caption font size is
 * found on the first painted page and kept in the object. A target file that exists is written
 * only after the prompter answers Yes, and a stop by the user comes back from paintPage() as
 * false.
 */
#include "TThumbSheets.h"

#include "common/TProgress.h"
#include "common/TPrompter.h"
#include "common/TSafeFile.h"
#include "thumbs/TThumbnailMaker.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr int kMediumSample = 18;  // characters a caption band fits ("Medium")

// The largest pixel size (up to the band's height) at which text fits the band.
int fittingPixelSize(const QString& text, const QSize& band, const QPaintDevice* device) {
  QFont font(QStringLiteral("DejaVu Sans"));
  // Tries 70% of the band height first, then shrinks by a tenth each step until width and height
  // both fit: a 100-pixel band tries 70, 63, 56, 50 and so on. Size 2 is the floor, returned when
  // nothing larger fits.
  for (int size = std::max(band.height() * 7 / 10, 2); size > 2; size = size * 9 / 10) {
    font.setPixelSize(size);
    const QFontMetrics metrics(font, device);
    if (metrics.horizontalAdvance(text) < band.width() && metrics.height() < band.height()) return size;
  }
  return 2;
}

QFont pixelFont(int size) {
  QFont font(QStringLiteral("DejaVu Sans"));
  // Clamped to at least one pixel, since a tiny non-image box can give a size of 0.
  font.setPixelSize(std::max(size, 1));
  return font;
}

}  // namespace

TThumbSheets::TThumbSheets(const QList<TOutputItem>& items, const TOptions& options, TPrompter& prompter,
                           TProgress* progress)
    : mOptions(options), mPrompter(prompter), mProgress(progress) {
  for (const TOutputItem& item : items) {
    // Any name with "_THB." after its first character, in any case, such as "cat_thb.jpg", is left
    // off the sheets.
    if (item.name.toUpper().indexOf(QLatin1String("_THB."), 1) > 0) continue;
    if (mOptions.imagesOnly && !item.isImage()) continue;
    mFiles.append(item);
  }
}

QString TThumbSheets::noFilesMessage() {
  return tr("There are no files for which to create thumbnails!");
}

QImage TThumbSheets::picture(const TOutputItem& item, const QSize& box, QString& error) const {
  if (item.file.isEmpty()) {
    error = tr("the file cannot be read");
    return {};
  }
  // Small pictures keep their size; larger ones are decoded scaled down.
  QImageReader reader(item.file);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // An invalid size, meaning the header could not be read, also goes to the thumbnail maker.
  if (size.isValid() && size.width() <= box.width() && size.height() <= box.height()) {
    QImage image = reader.read();
    if (image.isNull()) error = reader.errorString();
    return image;
  }
  return TThumbnailMaker::make(item.file, box, &error);
}

bool TThumbSheets::paintPage(QPainter& painter, const QSize& size, int page, int fontScale, int shadow,
                             TResult& result) {
  const TSheetLayout layout(size, mOptions.layout);
  painter.fillRect(QRect(QPoint(0, 0), size), mOptions.background);
  painter.setPen(mOptions.text);

  QString heading = mOptions.heading;
  // Page numbers shown are 1-based, while page is 0-based.
  if (mOptions.pageNumbers)
    heading = heading.isEmpty() ? tr("Page %1").arg(page + 1)
                                : tr("%1, Page %2").arg(heading, QString::number(page + 1));
  if (!heading.isEmpty()) {
    // A fixed point size is multiplied by fontScale, 2 for page images and 4 for paged devices,
    // and used as a pixel size.
    const int pixels = mOptions.headingPointSize > 0
                           ? mOptions.headingPointSize * fontScale
                           : fittingPixelSize(heading, layout.heading().size(), painter.device());
    painter.setFont(pixelFont(pixels));
    painter.drawText(layout.heading(), Qt::AlignCenter | Qt::TextSingleLine, heading);
  }

  const int first = page * layout.cellsPerPage();
  // With 24 cells per page, page 2 covers files 48 up to min(72, file count).
  const int last = std::min<int>(first + layout.cellsPerPage(), mFiles.size());
  // Computed only while still 0, from cell 0's band of the page size first painted; later pages
  // and later calls on this object reuse it.
  if (mCaptionSize == 0 && mOptions.layout.caption != TSheetLayout::Caption::None)
    mCaptionSize =
        mOptions.captionPointSize > 0
            ? mOptions.captionPointSize * fontScale
            : fittingPixelSize(QString(kMediumSample, u'x'), layout.captionBand(0).size(), painter.device());
  for (int i = first; i < last; ++i) {
    const TOutputItem& item = mFiles[i];
    // Progress counts through all files, not per page.
    if (mProgress && !mProgress->update(tr("Creating Thumbsheets"), tr("Processing file, %1").arg(item.name),
                                        i, mFiles.size()))
      return false;
    const int cell = i - first;
    // The shadow takes its strip from the box, so it never leaves the cell.
    const QRect box = layout.pictureBox(cell);
    const int s = mOptions.shadow ? shadow : 0;
    QString error;
    // The box is shrunk by the shadow offset s so picture plus shadow fit inside it; s is 2 for
    // page images and 6 for paged devices.
    const QImage image = item.isImage() ? picture(item, box.size() - QSize(s, s), error) : QImage();
    // Only pictures can fail; a non-image file is never counted as failed.
    const bool failed = item.isImage() && image.isNull();
    if (failed) {
      ++result.failed;
      const TModalResult answer =
          mPrompter.confirm(tr("An error was encountered while creating a thumbnail for %1.  The file may be "
                               "missing or corrupt.  "
                               "Do you want to ignore this error and continue processing?")
                                .arg(item.name),
                            TPrompt::Yes | TPrompt::No, QStringLiteral("OutputThumbnailError"));
      // Any answer but Yes abandons the page and the run.
      if (answer != TModalResult::Yes) return false;
    }
    QRect target;
    if (!image.isNull()) {
      // Scaled to fit but never enlarged: a 400x300 picture in a 200x200 box with s = 2 fits
      // 198x198 and becomes 198x148.
      const QSize fitted =
          image.size().scaled(box.size() - QSize(s, s), Qt::KeepAspectRatio).boundedTo(image.size());
      target = QRect(QPoint(0, 0), fitted);
      // Shifted up and left by half the shadow so that picture and shadow together are centered in
      // the box.
      target.moveCenter(box.center() - QPoint(s / 2, s / 2));
      if (s > 0) {
        // Two strips offset by s, below and to the right, make an L-shaped shadow behind the
        // picture.
        painter.fillRect(QRect(target.left() + s, target.bottom() + 1, target.width(), s),
                         mOptions.shadowColor);
        painter.fillRect(QRect(target.right() + 1, target.top() + s, s, target.height()),
                         mOptions.shadowColor);
      }
      painter.drawImage(target, image);
      if (mOptions.border) {
        painter.setPen(mOptions.borderColor);
        // Shrunk by one pixel because drawRect's outline extends one pixel past the rectangle's
        // width and height.
        painter.drawRect(target.adjusted(0, 0, -1, -1));
        painter.setPen(mOptions.text);
      }
    } else if (!item.isImage()) {
      // A file that is no picture shows as a framed box with its type.
      target = box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4);
      painter.drawRect(target);
      painter.setFont(pixelFont(target.height() / 4));
      painter.drawText(target, Qt::AlignCenter, QFileInfo(item.name).suffix().toUpper());
    }
    if (mOptions.layout.caption != TSheetLayout::Caption::None) {
      const QRect band = layout.captionBand(cell);
      painter.setFont(pixelFont(mCaptionSize));
      const QString caption =
          QFontMetrics(painter.font(), painter.device()).elidedText(item.name, Qt::ElideMiddle, band.width());
      painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, caption);
    }
    // Counts every cell drawn, non-images included.
    if (!failed) ++result.cells;
  }
  return true;
}

QImage TThumbSheets::pageImage(int page, const QSize& size, TResult* result) {
  // The page is filled with the background in paintPage(), so the uninitialized image never shows.
  QImage image(size, QImage::Format_RGB32);
  TResult ignored;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Without a result the counts go into a local that is thrown away; a stop by the user returns a
  // null image.
  if (!paintPage(painter, size, page, 2, 2, result ? *result : ignored)) return {};
  return image;
}

TModalResult TThumbSheets::mayWrite(const QString& target) {
  // A free target needs no question and counts as Yes.
  if (!QFileInfo::exists(target)) return TModalResult::Yes;
  return mPrompter.confirm(
      tr("A file already exists by the name of %1.  Are you sure you want to overwrite it?").arg(target),
      TPrompt::Yes | TPrompt::No | TPrompt::Cancel, QStringLiteral("OutputOverwrite"), {}, TModalResult::No,
      true);
}

TStatus TThumbSheets::saveJpegs(const QString& stem, const QSize& size, int quality, TResult& result) {
  if (mFiles.isEmpty()) return TStatus::notFound(noFilesMessage());
  if (stem.trimmed().isEmpty()) return TStatus::invalid(tr("You have not specified a file name!"));
  const int pages = pageCount(size);
  for (int page = 0; page < pages; ++page) {
    const QString target = TSheetLayout::pageFileName(stem, page + 1);
    // Asked per page: No keeps that file and moves on, Cancel ends the run, and pages already
    // written stay written.
    const TModalResult may = mayWrite(target);
    if (may == TModalResult::Cancel) return TStatus::cancelled(tr("Saving Cancelled"));
    if (may == TModalResult::No) {
      result.kept.append(target);
      continue;
    }
    const QImage image = pageImage(page, size, &result);
    // A null page means the user stopped at a failing file.
    if (image.isNull()) return TStatus::cancelled(tr("Saving Cancelled"));
    // TSafeFile::write receives the JPEG encoding as a callback; a false result from it stops the
    // run with the target named in the error.
    const TStatus saved = TSafeFile::write(target, [&](QIODevice& device) {
      QImageWriter writer(&device, "jpeg");
      writer.setQuality(quality);
      return writer.write(image);
    });
    if (!saved) return saved.withContext(target);
    result.written.append(target);
    ++result.pages;
  }
  return TStatus::ok();
}

TStatus TThumbSheets::paint(QPagedPaintDevice& device, TResult& result) {
  if (mFiles.isEmpty()) return TStatus::notFound(noFilesMessage());
  // Sizes are in the device's own units, so a 300 dpi A4 PDF lays out with far more pixels than a
  // screen image.
  const QSize size(device.width(), device.height());
  const int pages = pageCount(size);
  QPainter painter;
  if (!painter.begin(&device))
    return TStatus::ioError(tr("An error was encountered printing your Thumbsheets!"));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int page = 0; page < pages; ++page) {
    // Every page after the first needs newPage() first; on failure the painter is ended before
    // returning, so the device is not left open.
    if (page > 0 && !device.newPage()) {
      painter.end();
      return TStatus::ioError(tr("An error was encountered printing your Thumbsheets!"));
    }
    // Paged devices use font scale 4 and shadow 6.
    if (!paintPage(painter, size, page, 4, 6, result)) {
      painter.end();
      return TStatus::cancelled();
    }
    ++result.pages;
  }
  // end() finishes the device's output, and its failure is reported as a print error.
  if (!painter.end()) return TStatus::ioError(tr("An error was encountered printing your Thumbsheets!"));
  return TStatus::ok();
}

TStatus TThumbSheets::savePdf(const QString& fileName, TResult& result) {
  if (mFiles.isEmpty()) return TStatus::notFound(noFilesMessage());
  if (fileName.trimmed().isEmpty()) return TStatus::invalid(tr("You have not specified a file name!"));
  const TModalResult may = mayWrite(fileName);
  if (may == TModalResult::Cancel) return TStatus::cancelled(tr("Saving Cancelled"));
  if (may == TModalResult::No) {
    result.kept.append(fileName);
    return TStatus::ok();
  }
  TStatus painted;
  // painted is kept apart from saved so that a cancellation or no-files status from paint() is
  // returned as it is, ahead of the file write's own status.
  const TStatus saved = TSafeFile::write(fileName, [&](QIODevice& device) {
    QPdfWriter writer(&device);
    // A4 at 300 dpi fixes the device size that paint() lays the pages out in.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    writer.setTitle(tr("Thumbnail Sheets"));
    writer.setCreator(QStringLiteral("Tallyframe Manager"));
    painted = paint(writer, result);
    return painted.isOk();
  });
  if (!painted) return painted;
  if (!saved) return saved.withContext(fileName);
  result.written.append(fileName);
  return TStatus::ok();
}
