/*
 * Decides how and where the viewer shows a file and what it says about it, from plain facts passed
 * in. displayMethod and paneFor pick the action and the pane from the type and the file-name
 * extension. label and sizeText build the label text and its hint, and commandStates derives
 * command visibility and enabling through kindOf. TLoadState keeps one load at a time: request
 * answers each request, started and finished bracket every load it starts, and finished hands back
 * the file left waiting.
 */
#include "TDisplayDispatch.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace TDisplayDispatch {

namespace {

// The text after the last dot, empty when there is no dot or the dot lies in a folder name:
// "dir.v2/readme" gives empty, "a/b.JPG" gives "JPG" and "name." gives empty. Only '/' separates
// folders here.
QStringView extensionOf(QStringView fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const qsizetype slash = fileName.lastIndexOf(u'/');
  if (dot < 0 || dot < slash) return {};
  return fileName.sliced(dot + 1);
}

bool extensionIs(QStringView fileName, std::initializer_list<const char*> extensions) {
  const QStringView extension = extensionOf(fileName);
  return std::any_of(extensions.begin(), extensions.end(), [&](const char* candidate) {
    return extension.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0;
  });
}

// Digits with "," before each group of three from the right.
QString grouped(qint64 value) {
  QString digits = QString::number(value);
  // For "1234567" commas go in at 4 and then at 1, giving "1,234,567"; fewer than four digits get
  // none.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u',');
  return digits;
}

}  // namespace

std::uint8_t displayMethod(const TFormatRecord& record, VKLType type, THow how) {
  switch (how) {
    case THow::Reload: return TFormatRecord::kActionView;
    case THow::Select: return record.singleClickAction;
    // A quiet selection views only files whose single click views them; every other case is
    // ignored.
    case THow::Quiet: {
      // Selecting a file to work on never plays it or starts a program.
      const bool mediaOrDocument = type == VKLType::Sound || type == VKLType::Video || type == VKLType::Common;
      if (mediaOrDocument || record.singleClickAction != TFormatRecord::kActionView)
        return TFormatRecord::kActionIgnore;
      return TFormatRecord::kActionView;
    }
    case THow::Double:
      // Unsupported types go to their default program on a double click, whatever the record says.
      return type == VKLType::Unsupported ? TFormatRecord::kActionDefaultProgram : record.doubleClickAction;
  }
  // Reached only by a THow value outside the enumerators.
  return TFormatRecord::kActionIgnore;
}

bool isGif(QStringView fileName) { return extensionIs(fileName, {"gif"}); }
bool isTiff(QStringView fileName) { return extensionIs(fileName, {"tif", "tiff"}); }
bool isFont(QStringView fileName) { return extensionIs(fileName, {"ttf", "otf"}); }

TPane paneFor(VKLType type, QStringView fileName) {
  switch (type) {
    case VKLType::Image:
      // GIFs go to the animation pane by extension alone, whatever their frame count.
      if (isGif(fileName)) return TPane::Animation;
      if (isTiff(fileName)) return TPane::Pages;
      return TPane::Picture;
    case VKLType::Text: return TPane::Text;
    case VKLType::Sound:
    case VKLType::Video: return TPane::Media;
    case VKLType::Common:
      if (isFont(fileName)) return TPane::FontSample;
      if (extensionIs(fileName, {"pdf"})) return TPane::Pdf;
      if (extensionIs(fileName, {"htm", "html", "xml"})) return TPane::Web;
      // Documents that no extension here matches get no pane.
      return TPane::None;
    default: return TPane::None;
  }
}

QString sizeText(qint64 size, int level) {
  // Negative sizes count as 0. digits is the decimal length the level compares with, and 512 is
  // added before each division by 1024 or 1048576.
  size = std::max<qint64>(size, 0);
  const qint64 digits = QString::number(size).size();
  const qint64 rounded = size + 512;
  // Level 0 takes any size above 1,048,575 to MB; levels 1, 2 and 3 also need more than 6, 12 or
  // 18 digits. Whole MB run from size+512 = 10485760 (10 × 1048576) up to 2147483647. 5,000,000
  // bytes at level 0 give 5000512/1048576, shown as "4.77 MB".
  if (digits > 6 * level && size > 1048575) {
    if (size >= 10485248 && size <= 2147483135) return grouped(rounded / 1048576) + QStringLiteral(" MB");
    return QString::asprintf("%.2f MB", static_cast<double>(rounded) / 1048576.0);
  }
  // Below a megabyte level 0 always lands here, so 0 bytes read "0 KB". At level 1, 1,500 bytes
  // give 2012/1024, shown as "1 KB"; at level 2 they read "1,500 bytes".
  if (digits > 3 * level) return grouped(rounded / 1024) + QStringLiteral(" KB");
  return grouped(size) + QStringLiteral(" bytes");
}

TKind kindOf(VKLType type) {
  switch (type) {
    case VKLType::Image: return TKind::Image;
    case VKLType::Text: return TKind::Text;
    case VKLType::Common: return TKind::Document;
    case VKLType::Sound:
    case VKLType::Video: return TKind::Multimedia;
    default: return TKind::None;
  }
}

TLabel label(const TLabelFacts& facts, int sizeLevel) {
  TLabel out;
  // A failed load shows only its message and leaves the hint empty.
  if (facts.failed) {
    out.text = QStringLiteral("  ") + facts.message;
    return out;
  }
  // The text reads "  NAME  (DETAIL, SIZE, DB)", each part present only when known. The hint lists
  // the name, the detail, a finer size and the description on separate lines.
  out.text = QStringLiteral("  ") + facts.name + QStringLiteral("  (");
  out.hint = facts.name;
  QString detail;
  switch (facts.type) {
    case VKLType::Image:
      if (facts.pictureSize.isValid()) {
        // For example "640x480x24xbit"; a trailing '*' marks a picture decoded at a reduced scale.
        detail = QStringLiteral("%1x%2x%3xbit")
                     .arg(facts.pictureSize.width())
                     .arg(facts.pictureSize.height())
                     .arg(facts.bitsPerPixel);
        if (facts.scale != 1) detail += u'*';
      }
      break;
    case VKLType::Sound:
    case VKLType::Video: detail = facts.mediaDescription; break;
    case VKLType::Common:
      // Without a font family the kind comes from the extension, as in "PDF File".
      detail = facts.fontFamily.isEmpty()
                   ? extensionOf(facts.name).toString().toUpper() + QStringLiteral(" File")
                   : QStringLiteral("TrueType Font: ") + facts.fontFamily;
      break;
    case VKLType::Text:
      // Up to 1,000 characters the label counts characters, above that it counts lines.
      detail = facts.chars <= 1000 ? QStringLiteral("%1 Chars").arg(facts.chars)
                                   : QStringLiteral("%1 Lines").arg(facts.lines);
      break;
    default: break;
  }
  QStringList parts;
  if (!detail.isEmpty()) {
    parts << detail;
    out.hint += u'\n' + detail;
  }
  if (facts.size >= 0) {
    parts << sizeText(facts.size, sizeLevel);
    // The hint's size uses the next level, at most 3, so it is one step more exact than the
    // label's.
    out.hint += u'\n' + sizeText(facts.size, std::min(3, sizeLevel + 1));
  }
  if (facts.inCatalog) parts << QStringLiteral("DB");
  out.text += parts.join(QStringLiteral(", ")) + u')';
  if (!facts.description.isEmpty()) out.hint += u'\n' + facts.description;
  return out;
}

TCommandStates commandStates(const TCommandFacts& facts) {
  TCommandStates states;
  const TKind kind = kindOf(facts.type);
  // Most commands need a current file whose load did not fail.
  const bool shown = facts.current && !facts.failed;
  states.imageCommandsVisible = kind == TKind::Image;
  states.imageCommandsEnabled = kind == TKind::Image && shown && !facts.loading;
  states.textCommandsVisible = kind == TKind::Text;
  states.multimediaVisible = kind == TKind::Multimedia;
  states.multimediaEnabled = states.multimediaVisible && shown && !facts.loading;
  const bool picture = kind == TKind::Image || (kind == TKind::Multimedia && facts.videoPicture);
  states.zoomVisible = shown && picture;
  states.zoomEnabled = states.zoomVisible && !facts.failed;
  states.pageButtons = shown && facts.tiff && facts.pages > 1;
  // Stopping an animation, the list commands and adding to the catalog follow their own facts, not
  // whether a file is shown.
  states.stopAnimation = facts.animating;
  states.save = shown && facts.changed && !facts.inArchive;
  states.fileInformation = shown && !facts.inArchive;
  states.newWindow = shown;
  // Multimedia prints only a video's picture; other kinds print when shown, except the None kind.
  states.print = kind == TKind::Multimedia ? shown && facts.videoPicture : shown && kind != TKind::None;
  states.renameMove = facts.listed && !facts.inArchive;
  states.deleteOpen = facts.listed;
  states.addToDbVisible = !facts.inArchive;
  return states;
}

TLoadState::TAction TLoadState::request(const QString& file, THow how, bool canCancel, bool slideshow) {
  // While a load runs, a request for the same file (other than a reload) drops any waiting file
  // and lets the load go on. Any other file becomes the waiting one, replacing an earlier one, and
  // the load is asked to stop unless cancelling is not allowed or a slideshow runs.
  if (mLoading) {
    if (file == mLoadingFile && how != THow::Reload) {
      mWaiting.clear();
      return TAction::Nothing;
    }
    mWaiting = file;
    if (canCancel && !slideshow) {
      mCancelRequested = true;
      return TAction::Cancel;
    }
    return TAction::Wait;
  }
  // When idle, a request for the file already shown only refreshes the status; a reload or a
  // slideshow step loads it again.
  if (how != THow::Reload && file == mDisplayed && !slideshow) return TAction::RefreshStatus;
  return TAction::Start;
}

void TLoadState::started(const QString& file) {
  mLoading = true;
  mLoadingFile = file;
  mCancelRequested = false;
  mCancelled = false;
  mFailed = false;
  // No file counts as displayed during a load, so a request for the previous file then goes
  // through the loading branch.
  mDisplayed.clear();
}

QString TLoadState::finished(bool ok, bool cancelled) {
  mLoading = false;
  mCancelRequested = false;
  mCancelled = cancelled;
  mFailed = !ok;
  // Only a success makes the loaded file the displayed one.
  mDisplayed = ok ? mLoadingFile : QString();
  mLoadingFile.clear();
  QString next = std::exchange(mWaiting, {});
  // A waiting file that is now shown is not loaded again: a reload of A during A's own load is
  // dropped once A succeeds.
  if (next == mDisplayed) next.clear();
  return next;
}

// A running load is left alone; its finished call still sets the displayed file.
void TLoadState::unload() {
  mDisplayed.clear();
  mWaiting.clear();
}

}  // namespace TDisplayDispatch
