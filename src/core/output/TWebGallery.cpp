/*
 * Turns a list of output items into a folder of static HTML: index pages of thumbnails, optional
 * per-picture pages, an optional CSS-only slideshow and, for the frames layout, a frameset page.
 * The constructor clamps the options and filters the items once. write() then claims every output
 * name in a fixed order, and makePictures() decodes and encodes thumbnails and copies on a thread
 * pool in batches. The pages are then built on the calling thread. claim() and writePage() share
 * mFolder and mTaken, which write() resets on each call, and every file written ends up in
 * TResult::written.
 */
#include "TWebGallery.h"

#include "THtmlText.h"
#include "common/TFreeFileName.h"
#include "common/TProgress.h"
#include "common/TPrompter.h"
#include "common/TSafeFile.h"
#include "thumbs/TThumbnailMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

struct TWebGallery::TEntry {
  const TOutputItem* item = nullptr;
  QString thumb;  // names in the folder; "" when there is none
  QString copy;
  bool convert = false;  // the copy is the picture re-encoded as JPEG
  QString page;
  QSize thumbSize;  // as made
  QString error;    // why the thumbnail or copy could not be made
  QString imageUrl() const {
    // A published entry links its copy relatively; a local index has no copy and links the
    // original by its file URL.
    return copy.isEmpty() ? THtmlText::fileUrl(item->fullName) : THtmlText::relativeUrl(copy);
  }
};

namespace {

// With 70 pictures, progress is reported before items 0, 32 and 64.
constexpr int kBatch = 32;  // pictures between two progress updates

// dot > 0 leaves a name that only starts with a dot whole, and only the last suffix goes:
// "a.b.jpg" gives "a.b".
QString withoutSuffix(const QString& name) {
  const int dot = static_cast<int>(name.lastIndexOf(u'.'));
  return dot > 0 ? name.left(dot) : name;
}

// A page name with its number: page 1 is the name itself, page n the name
// without its extension + "_" + n + the extension.
QString numberedPage(const QString& name, int page) {
  // "index.html" with page 3 gives "index_3.html"; "index" with page 3 gives "index_3".
  if (page <= 1) return name;
  const int dot = static_cast<int>(name.lastIndexOf(u'.'));
  return dot > 0 ? name.left(dot) + u'_' + QString::number(page) + name.mid(dot)
                 : name + u'_' + QString::number(page);
}

// Pictures for the index are files other people read: the cache write's
// owner-only permissions are opened to what a web folder needs.
TStatus writePublic(const QString& path, const QByteArray& bytes) {
  if (TStatus status = TSafeFile::writeCache(path, bytes); !status) return status;
  // The permissions become owner read/write and group/other read, after the content is written.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  return TStatus::ok();
}

}  // namespace

TWebGallery::TWebGallery(const QList<TOutputItem>& items, const TOptions& options, TPrompter& prompter,
                         TProgress* progress)
    : mOptions(options), mPrompter(prompter), mProgress(progress) {
  // Column and Frames layouts always use one column, so perPage in write() equals rows for them.
  mOptions.columns = mOptions.layout == Layout::Grid ? std::clamp(mOptions.columns, 1, 20) : 1;
  mOptions.rows = std::clamp(mOptions.rows, 1, 999);
  mOptions.thumbSize = std::clamp(mOptions.thumbSize, 20, 900);
  // A main page name without a suffix, such as "gallery", becomes "gallery.html".
  if (QFileInfo(mOptions.mainPage).suffix().isEmpty()) mOptions.mainPage += QStringLiteral(".html");
  for (const TOutputItem& item : items) {
    if (item.name.toUpper().contains(QLatin1String("_THB."))) continue;
    if (mOptions.imagesOnly && !item.isImage()) continue;
    if (item.file.isEmpty() || !QFileInfo(item.file).isFile()) continue;
    // A local index links files where they are: content kept in the catalog has no such place.
    if (!mOptions.publish && item.storageMethod == 1) continue;
    mFiles.append(item);
  }
}

QString TWebGallery::newIndexFolder(const QString& parent) {
  QString base = parent;
  // The base always ends in exactly one slash before "HTML_Index" is appended.
  if (!base.endsWith(u'/')) base += u'/';
  return TFreeFileName::freeName(base + QStringLiteral("HTML_Index"), QStringLiteral("_"));
}

QString TWebGallery::shortName(const QString& name) {
  // An 18-character name becomes its first 15 characters plus "...", which is again 18 characters;
  // a 17-character name is returned unchanged.
  return name.size() >= 18 ? name.left(15) + QStringLiteral("...") : name;
}

bool TWebGallery::webPicture(const QString& name) {
  static const QStringList kShown{"jpg", "jpeg", "gif", "png", "webp", "svg", "avif", "bmp"};
  // The suffix is compared in lower case, so "PHOTO.JPG" counts as a web picture.
  return kShown.contains(QFileInfo(name).suffix().toLower());
}

// Candidates are wanted, then wanted_2, wanted_3 and so on, up to TFreeFileName::kMaxTries - 1. A
// name this run already took is skipped silently, and only a name existing on disk prompts.
// Cancel, or running out of tries, returns false. A name appears in renamed only when a kept disk
// file pushed it along: if "a.html" exists and the answer is No, "a_2.html" is claimed and
// recorded.
bool TWebGallery::claim(const QString& wanted, QString& name, TResult& result) {
  bool keptOne = false;  // a file already on disk was kept, so this one takes another name
  for (int n = 1; n < TFreeFileName::kMaxTries; ++n) {
    const QString candidate = numberedPage(wanted, n);
    if (mTaken.contains(candidate)) continue;
    if (QFileInfo::exists(mFolder + candidate)) {
      const TModalResult answer = mPrompter.confirm(
          tr("A file already exists by the name of %1.  Are you sure you want to overwrite it?")
              .arg(mFolder + candidate),
          TPrompt::Yes | TPrompt::No | TPrompt::Cancel, QStringLiteral("OutputOverwrite"), {},
          TModalResult::No, true);
      if (answer == TModalResult::Cancel) return false;
      // No keeps the existing file, so the loop moves to the next numbered candidate instead of
      // overwriting it.
      if (answer == TModalResult::No) {
        keptOne = true;
        continue;
      }
    }
    if (keptOne) result.renamed.append(candidate);
    // Recording the name in mTaken makes later claims in this run skip it without touching the
    // disk.
    mTaken.insert(candidate);
    name = candidate;
    return true;
  }
  return false;
}

// Returns false when progress is cancelled or the user declines to continue after a failed entry;
// write() turns either into a cancelled status. Each task touches only its own entry, so the
// entries' fields are written without locking. They are read here only after waitForDone().
bool TWebGallery::makePictures(QList<TEntry>& entries, TResult& result) {
  const TOptions& o = mOptions;
  const QString folder = mFolder;
  // The options are captured by reference and the folder by value. Every task finishes before this
  // function returns.
  const auto make = [&o, folder](TEntry& entry) {
    const QString source = entry.item->file;
    QImage picture;  // the copy's picture, when one is re-encoded
    if (entry.convert) {
      QImageReader reader(source);
      reader.setAutoTransform(true);
      const QSize size = reader.size();
      // With imageSize 800, a 4000x3000 picture is scaled into an 800x800 box, while a 600x400 one
      // is decoded as it is. With imageSize 0 the box is the picture's own size, so a readable
      // size always means a direct read.
      const QSize box = o.imageSize > 0 ? QSize(o.imageSize, o.imageSize) : size;
      picture = size.isValid() && size.width() <= box.width() && size.height() <= box.height()
                    ? reader.read()
                    : TThumbnailMaker::make(source, box, &entry.error);
      if (picture.isNull()) {
        // The thumbnail maker's error is kept when it set one; the reader's message is only a
        // fallback.
        if (entry.error.isEmpty()) entry.error = reader.errorString();
        return;
      }
      if (TStatus s =
              writePublic(folder + entry.copy, TThumbnailMaker::encode(picture, true, o.imageQuality));
          !s) {
        entry.error = s.message();
        return;
      }
    } else if (!entry.copy.isEmpty()) {
      QFile in(source);
      if (!in.open(QIODevice::ReadOnly)) {
        entry.error = in.errorString();
        return;
      }
      if (TStatus s = writePublic(folder + entry.copy, in.readAll()); !s) {
        entry.error = s.message();
        return;
      }
    }
    // Only images receive a thumbnail name, so any other file is finished here.
    if (entry.thumb.isEmpty()) return;
    const QSize box(o.thumbSize, o.thumbSize);
    // A copy just decoded is scaled down rather than decoding the file again.
    QImage thumb = !picture.isNull() && (picture.width() > box.width() || picture.height() > box.height())
                       ? picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : (!picture.isNull() ? picture : TThumbnailMaker::make(source, box, &entry.error));
    // thumbSize stays invalid here, so the index page shows no thumbnail image for this entry,
    // only its caption.
    if (thumb.isNull()) return;
    if (TStatus s = writePublic(folder + entry.thumb, TThumbnailMaker::encode(thumb, true, o.thumbQuality));
        !s) {
      entry.error = s.message();
      return;
    }
    // The size as made is written into the img width and height attributes.
    entry.thumbSize = thumb.size();
  };

  QThreadPool pool;
  // At least one thread, even when the ideal count is reported as zero or less.
  pool.setMaxThreadCount(std::max(QThread::idealThreadCount(), 1));
  for (qsizetype first = 0; first < entries.size(); first += kBatch) {
    if (mProgress &&
        !mProgress->update(tr("Creating HTML Pages"), tr("Adding file, %1").arg(entries[first].item->name),
                           first, entries.size()))
      return false;
    const qsizetype last = std::min<qsizetype>(first + kBatch, entries.size());
    // Each task holds a reference into entries, so the list must not change size until
    // waitForDone() below returns.
    for (qsizetype i = first; i < last; ++i) pool.start([&make, &entry = entries[i]] { make(entry); });
    pool.waitForDone();
    for (qsizetype i = first; i < last; ++i) {
      TEntry& entry = entries[i];
      // Only entries without an error report their files as written. Each failed entry is counted,
      // listed as "name: reason" and asked about in list order, and any answer but Yes stops the
      // whole run.
      if (entry.error.isEmpty()) {
        if (!entry.thumb.isEmpty()) result.written.append(mFolder + entry.thumb);
        if (!entry.copy.isEmpty()) result.written.append(mFolder + entry.copy);
        continue;
      }
      ++result.failed;
      result.failures.append(entry.item->name + QStringLiteral(": ") + entry.error);
      const TModalResult answer =
          mPrompter.confirm(tr("A problem was encountered processing one of your files (%1).  Do you want to "
                               "continue processing?")
                                .arg(entry.item->name),
                            TPrompt::Yes | TPrompt::No, QStringLiteral("OutputFileProblem"));
      if (answer != TModalResult::Yes) return false;
    }
  }
  return true;
}

// The head is left open so callers can add more, as the slideshow does with its own style block,
// before closing it. Colours come out of QColor::name() as #rrggbb. The shadow rule is appended
// after the base img.thumb rule so it adds to it.
QString TWebGallery::header(const QString& title) const {
  const TOptions& o = mOptions;
  QString css = QStringLiteral(
                    "body{font-family:\"DejaVu Sans\",sans-serif;color:%1;background:%2;margin:1em}"
                    "a{color:%3}a:visited{color:%4}h1{text-align:center;font-size:1.4em}"
                    "table.index{margin:auto;border-collapse:collapse}"
                    "table.index td{padding:12px;text-align:center;vertical-align:bottom}"
                    "table.lines td{border:1px solid %1}"
                    "td.description{text-align:left;vertical-align:middle;max-width:40em}"
                    "figure{margin:0}figcaption{font-size:smaller;margin-top:.3em}"
                    "img.thumb{display:block;margin:auto}"
                    "nav{display:flex;justify-content:space-between;width:86%;margin:1em auto}"
                    "footer{text-align:center;font-size:x-small;margin-top:2em}"
                    "img.picture{max-width:100%;height:auto;display:block;margin:auto}"
                    ".frames{display:flex;position:fixed;inset:0}"
                    ".frames iframe{border:0;height:100%}"
                    ".frames iframe[name=Left]{width:200px}.frames iframe[name=Right]{flex:1}")
                    .arg(o.text.name(), o.background.name(), o.link.name(), o.visited.name());
  if (o.shadow) css += QStringLiteral("img.thumb{box-shadow:3px 3px 0 %1}").arg(o.shadowColor.name());
  return QStringLiteral(
             "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
             "<meta name=\"generator\" content=\"Tallyframe Manager\">\r\n<title>%1</title>\r\n"
             "<style>%2</style>\r\n")
      .arg(THtmlText::escape(title), css);
}

// Closes body and html, so callers must already have opened the body.
QString TWebGallery::footer() const {
  return QStringLiteral("<footer>%1</footer>\r\n</body>\r\n</html>\r\n")
      .arg(tr("Created with Tallyframe Manager"));
}

TStatus TWebGallery::writePage(const QString& name, const QString& html, TResult& result) {
  const QString path = mFolder + name;
  // The path is added to written only after the write succeeds.
  if (TStatus status = writePublic(path, html.toUtf8()); !status) return status;
  result.written.append(path);
  return TStatus::ok();
}

// Returns notFound when the filter left no files, which also keeps entries.first() below valid. A
// cancelled claim or makePictures run returns cancelled. A page write failure returns at once;
// files already written stay on disk.
TStatus TWebGallery::write(const QString& folder, TResult& result) {
  if (mFiles.isEmpty()) return TStatus::notFound(tr("There are no files to put in a web index."));
  if (!QDir().mkpath(folder))
    return TStatus::ioError(tr("An error was encountered creating the folder, %1").arg(folder));
  // The folder becomes absolute with a trailing slash, and mTaken is cleared so a second write()
  // call starts its names afresh.
  mFolder = QDir(folder).absolutePath() + u'/';
  mTaken.clear();
  const TOptions& o = mOptions;
  const bool frames = o.layout == Layout::Frames;
  const QString heading = !o.heading.isEmpty() ? o.heading : tr("Image Index");
  const int perPage = o.columns * o.rows;
  // Ceiling division: 27 files at 5x5 give (27 + 24) / 25 = 2 pages.
  const int pages = static_cast<int>((mFiles.size() + perPage - 1) / perPage);
  const auto cancelled = [] { return TStatus::cancelled(tr("The web index was not finished.")); };

  // Names first: the pages keep theirs, then every file gets its own.
  QStringList pageNames;
  QString mainPage, slideshowPage;
  // With frames, the thumbnail pages are "leftindex.html", "leftindex_2.html", and so on, and
  // o.mainPage names the frameset. Otherwise the main page is the first thumbnail page.
  const QString firstPage = frames ? QStringLiteral("leftindex.html") : o.mainPage;
  for (int page = 1; page <= pages; ++page) {
    QString name;
    // Index pages claim their names before any per-file name, so they get the wanted names before
    // files can take them.
    if (!claim(numberedPage(firstPage, page), name, result)) return cancelled();
    pageNames.append(name);
  }
  if (frames && !claim(o.mainPage, mainPage, result)) return cancelled();
  if (!frames) mainPage = pageNames.first();
  // A slideshow is written only when at least one indexed file is an image.
  const bool slideshow = o.slideshow && std::any_of(mFiles.begin(), mFiles.end(),
                                                    [](const TOutputItem& i) { return i.isImage(); });
  if (slideshow && !claim(o.slideshowPage, slideshowPage, result)) return cancelled();

  QList<TEntry> entries;
  entries.reserve(mFiles.size());
  for (const TOutputItem& item : mFiles) {
    TEntry entry;
    entry.item = &item;
    QString base = item.name;
    if (o.publish) {
      base.replace(u' ', u'_');
      // An image is re-encoded when a size limit is set or a browser cannot show its type.
      // "scan.tif" then gets the copy name "scan.jpg", and spaces in it became underscores above.
      entry.convert = item.isImage() && (o.imageSize > 0 || !webPicture(item.name));
      if (!claim(entry.convert ? withoutSuffix(base) + QStringLiteral(".jpg") : base, entry.copy, result))
        return cancelled();
      // Picture pages exist only when publishing, only for images, and only with imagePages set.
      if (o.imagePages && item.isImage() &&
          !claim(withoutSuffix(base) + QStringLiteral(".html"), entry.page, result))
        return cancelled();
    }
    // Thumbnails are made in both modes; a local index keeps spaces in their names.
    if (item.isImage() && !claim(withoutSuffix(base) + QStringLiteral("_THB.jpg"), entry.thumb, result))
      return cancelled();
    entries.append(entry);
  }
  if (!makePictures(entries, result)) return cancelled();
  // The count includes entries whose thumbnail or copy failed.
  result.files = static_cast<int>(entries.size());

  // Links open in the right frame with frames, in a new window for a local index, and in the same
  // window when publishing.
  const QString target = frames ? QStringLiteral(" target=\"Right\"")
                                : (o.publish ? QString() : QStringLiteral(" target=\"_blank\""));
  const auto linkOf = [&](const TEntry& entry) {
    return !entry.page.isEmpty() ? THtmlText::relativeUrl(entry.page) : entry.imageUrl();
  };
  // With frames, the slideshow opens in the whole window rather than inside a frame.
  const QString slideshowLink =
      slideshow ? QStringLiteral("<a href=\"%1\"%2><b>%3</b></a>")
                      .arg(THtmlText::relativeUrl(slideshowPage),
                           frames ? QStringLiteral(" target=\"_top\"") : QString(), tr("Slideshow"))
                : QString();

  // The pages of thumbnails.
  for (int page = 0; page < pages; ++page) {
    QString html = header(heading) + QStringLiteral("</head>\r\n<body>\r\n<h1 id=\"PageHeader\">") +
                   THtmlText::escape(heading) + QStringLiteral("</h1>\r\n");
    html += o.gridLines ? QStringLiteral("<table class=\"index lines\">\r\n")
                        : QStringLiteral("<table class=\"index\">\r\n");
    for (int row = 0; row < o.rows; ++row) {
      // The entry index at the start of this row: page 1, row 2 with 5 columns and 25 per page
      // gives 35. A row starting past the end is not written.
      const int first = page * perPage + row * o.columns;
      if (first >= entries.size()) break;
      html += QStringLiteral("<tr>\r\n");
      for (int column = 0; column < o.columns; ++column) {
        const int i = first + column;
        // Padding cells keep the last row as wide as the others; Column layout pads its
        // description cell too.
        if (i >= entries.size()) {
          html += QStringLiteral("<td>&nbsp;</td>\r\n");
          if (o.layout == Layout::Column) html += QStringLiteral("<td class=\"description\">&nbsp;</td>\r\n");
          continue;
        }
        const TEntry& entry = entries[i];
        const QString link = linkOf(entry);
        const QString name = THtmlText::escape(entry.item->name);
        html += QStringLiteral("<td><figure>");
        // An image appears only when the thumbnail was actually made.
        if (!entry.thumb.isEmpty() && entry.thumbSize.isValid())
          html +=
              QStringLiteral(
                  "<a href=\"%1\"%2><img class=\"thumb\" src=\"%3\" width=\"%4\" height=\"%5\" "
                  "alt=\"%6\"></a>")
                  .arg(link, target, THtmlText::relativeUrl(entry.thumb),
                       QString::number(entry.thumbSize.width()), QString::number(entry.thumbSize.height()),
                       THtmlText::escape(tr("Click to display the file, %1").arg(entry.item->name)));
        // Files without a thumbnail always get a text caption, so every entry keeps a link.
        if (o.showNames || entry.thumb.isEmpty())
          html += QStringLiteral("<figcaption><a href=\"%1\"%2 title=\"%3\">%4</a></figcaption>")
                      .arg(link, target, name, THtmlText::escape(shortName(entry.item->name)));
        html += QStringLiteral("</figure></td>\r\n");
        if (o.layout == Layout::Column) {
          const QString description = entry.item->description.trimmed();
          html += QStringLiteral("<td class=\"description\">") +
                  (description.isEmpty() ? QStringLiteral("&nbsp;") : THtmlText::escapeLines(description)) +
                  QStringLiteral("</td>\r\n");
        }
      }
      html += QStringLiteral("</tr>\r\n");
    }
    html += QStringLiteral("</table>\r\n<nav>");
    // The nav always holds three children, with empty spans as placeholders, so the space-between
    // layout keeps Previous left and Next right.
    html += page > 0 ? QStringLiteral("<a href=\"%1\"><b>%2</b></a>")
                           .arg(THtmlText::relativeUrl(pageNames[page - 1]), tr("Previous Set"))
                     : QStringLiteral("<span></span>");
    // With frames, the slideshow link sits on the frameset page instead.
    html += frames || !slideshow ? QStringLiteral("<span></span>") : slideshowLink;
    html += page + 1 < pages ? QStringLiteral("<a href=\"%1\"><b>%2</b></a>")
                                   .arg(THtmlText::relativeUrl(pageNames[page + 1]), tr("Next Set"))
                             : QStringLiteral("<span></span>");
    html += QStringLiteral("</nav>\r\n") + footer();
    if (TStatus status = writePage(pageNames[page], html, result); !status) return status;
  }

  // A page per picture, with its neighbours and the way back.
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const TEntry& entry = entries[i];
    if (entry.page.isEmpty()) continue;
    const auto neighbour = [&](qsizetype step, const QString& text) {
      for (qsizetype j = i + step; j >= 0 && j < entries.size(); j += step)
        if (!entries[j].page.isEmpty())
          return QStringLiteral("<a href=\"%1\">%2</a>").arg(THtmlText::relativeUrl(entries[j].page), text);
      return QStringLiteral("<span></span>");
    };
    // Entry 30 with 25 per page lies on index page 30 / 25 = 1. The link is left out with frames,
    // where the index stays in the left frame.
    const QString back = frames ? QString()
                                : QStringLiteral("<a href=\"%1\">%2</a>")
                                      .arg(THtmlText::relativeUrl(pageNames[static_cast<int>(i / perPage)]),
                                           tr("Back to the index"));
    const QString description = entry.item->description.trimmed();
    const QString html =
        header(entry.item->name) + QStringLiteral("</head>\r\n<body>\r\n<nav>") +
        neighbour(-1, tr("Previous")) + back + neighbour(1, tr("Next")) +
        QStringLiteral("</nav>\r\n<figure><img class=\"picture\" src=\"%1\" alt=\"%2\">")
            .arg(entry.imageUrl(), THtmlText::escape(entry.item->name)) +
        QStringLiteral("<figcaption><b>%1</b>").arg(THtmlText::escape(entry.item->name)) +
        (description.isEmpty() ? QString() : QStringLiteral("<br>") + THtmlText::escapeLines(description)) +
        QStringLiteral("</figcaption></figure>\r\n") + footer();
    if (TStatus status = writePage(entry.page, html, result); !status) return status;
  }

  // The slideshow: every picture in turn, cross-faded by CSS alone; pointing
  // at it pauses it.
  if (slideshow) {
    // Failed images are left out of the slideshow. count is at least 1, and fade is held between 0
    // and the slide time.
    QList<const TEntry*> shown;
    for (const TEntry& entry : entries)
      if (entry.item->isImage() && entry.error.isEmpty()) shown.append(&entry);
    const int count = std::max(static_cast<int>(shown.size()), 1);
    const int slide = std::max(o.slideSeconds, 1);
    const int fade = std::clamp(o.transitionSeconds, 0, slide);
    // One cycle shows every picture once, and each figure runs the same keyframes delayed by its
    // slot of i * slide seconds. Take 4 pictures, 5 s slides and a 2 s fade: the cycle is 20 s and
    // the keyframes fall at 10%, 25% and 35%. percent() caps at 100%.
    const double total = static_cast<double>(count) * slide;
    const auto percent = [total](double seconds) {
      return QString::number(std::min(seconds / total * 100.0, 100.0), 'f', 3);
    };
    QString html = header(heading + QStringLiteral(" - ") + tr("Slideshow"));
    html +=
        QStringLiteral(
            "<style>.show{position:relative;width:92vw;height:82vh;margin:auto}"
            ".show figure{position:absolute;inset:0;display:flex;flex-direction:column;align-items:center;"
            "justify-content:center;opacity:%1;animation:slide %2s linear infinite}"
            ".show img{max-width:100%;max-height:90%;object-fit:contain}"
            ".show:hover figure{animation-play-state:paused}"
            "@keyframes "
            "slide{0%{opacity:0}%3%{opacity:1}%4%{opacity:1}%5%{opacity:0}100%{opacity:0}}</style>\r\n")
            .arg(count == 1 ? 1 : 0)
            .arg(count == 1 ? 0 : total)
            .arg(percent(fade), percent(slide), percent(slide + fade));
    html += QStringLiteral("</head>\r\n<body>\r\n<h1>") + THtmlText::escape(heading) +
            QStringLiteral("</h1>\r\n<div class=\"show\">\r\n");
    for (int i = 0; i < shown.size(); ++i)
      html += QStringLiteral(
                  "<figure style=\"animation-delay:%1s\"><img src=\"%2\" "
                  "alt=\"%3\"><figcaption>%4</figcaption></figure>\r\n")
                  .arg(i * slide)
                  .arg(shown[i]->imageUrl(), THtmlText::escape(shown[i]->item->name),
                       THtmlText::escape(
                           tr("Image %1 of %2: %3").arg(i + 1).arg(shown.size()).arg(shown[i]->item->name)));
    // With frames, the link goes back to the frameset so the index reopens in its frames.
    html += QStringLiteral("</div>\r\n<nav><span></span><a href=\"%1\">%2</a><span></span></nav>\r\n")
                .arg(THtmlText::relativeUrl(frames ? mainPage : pageNames.first()), tr("Back to the index")) +
            footer();
    if (TStatus status = writePage(slideshowPage, html, result); !status) return status;
  }

  // Frames: the thumbnails on the left, the first file on the right.
  if (frames) {
    // Left frame: the first index page. Right frame: the first entry's page or picture. entries
    // cannot be empty because write() returned early when no files were left.
    QString html = header(heading) + QStringLiteral("</head>\r\n<body>\r\n<div class=\"frames\">");
    html += QStringLiteral("<iframe name=\"Left\" src=\"%1\" title=\"%2\"></iframe>")
                .arg(THtmlText::relativeUrl(pageNames.first()), THtmlText::escape(heading));
    html += QStringLiteral("<iframe name=\"Right\" src=\"%1\" title=\"%2\"></iframe></div>\r\n")
                .arg(linkOf(entries.first()), THtmlText::escape(entries.first().item->name));
    if (slideshow) html += QStringLiteral("<p>") + slideshowLink + QStringLiteral("</p>\r\n");
    html += QStringLiteral("</body>\r\n</html>\r\n");
    if (TStatus status = writePage(mainPage, html, result); !status) return status;
  }
  // The page to open is returned as a full path.
  result.mainPage = mFolder + mainPage;
  return TStatus::ok();
}
