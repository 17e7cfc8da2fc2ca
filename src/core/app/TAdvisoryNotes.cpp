/*
 * Loads the numbered usage tips from an INI-style text and decides, per note, whether it may
 * appear now. Titles and texts land in two arrays indexed by note number. The per-run pending
 * flags live here, while the persistent show flags live in the caller's TSettings, so shouldShow()
 * needs both. markShown() clears the pending flag for this run and stores the user's choice in the
 * settings.
 */
#include "app/TAdvisoryNotes.h"

#include "common/TTextFile.h"
#include "platform/TAppFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

TAdvisoryNotes::TAdvisoryNotes() {
  // Every note starts pending, so each one can appear at most once per run until markShown()
  // clears it.
  mPending.fill(true);
}

QString TAdvisoryNotes::defaultPath() {
  return TAppFolders::programData() + QStringLiteral("advice.sdl");
}

TStatus TAdvisoryNotes::load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return TStatus::notFound(
        QCoreApplication::translate("TAdvisoryNotes", "Cannot read the usage tips file %1: %2")
            .arg(path, file.errorString()));
  if (file.size() > kMaxFileSize)
    return TStatus::invalid(
        QCoreApplication::translate("TAdvisoryNotes", "The usage tips file %1 is too large").arg(path));
  // The size is checked before reading, and the read is still capped at kMaxFileSize, so a file
  // that grew after the check is cut at the limit.
  parse(TTextFile::decode(file.read(kMaxFileSize)));
  return TStatus::ok();
}

void TAdvisoryNotes::parse(const QString& content) {
  // One or two digits, with an optional "_Title" suffix in capture 2; for example
  // "Warning_7_Title=Multi^show" sets title 7 to "Multi", a line break, then "show".
  static const QRegularExpression keyPattern(QStringLiteral("^Warning_(\\d{1,2})(_Title)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
  bool inWarnings = false;
  // Keys before any section header are skipped, because inWarnings starts false. A header such as
  // "[ warnings ]" matches after trimming, and any other header switches the section off again.
  for (const QString& rawLine : TTextFile::splitLines(content)) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      inWarnings =
          line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("Warnings"), Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (!inWarnings || equals < 0) continue;
    const QRegularExpressionMatch match = keyPattern.match(line.left(equals).trimmed());
    if (!match.hasMatch()) continue;
    const int note = match.captured(1).toInt();
    // Numbers outside 0..kNoteCount-1 are dropped. A repeated key overwrites the earlier value.
    if (!valid(note)) continue;
    QString value = line.mid(equals + 1).trimmed();
    value.replace(u'^', u'\n');
    (match.capturedLength(2) > 0 ? mTitles : mTexts)[static_cast<size_t>(note)] = value;
  }
}

QString TAdvisoryNotes::title(int note) const {
  return valid(note) ? mTitles[static_cast<size_t>(note)] : QString();
}

QString TAdvisoryNotes::text(int note) const {
  return valid(note) ? mTexts[static_cast<size_t>(note)] : QString();
}

bool TAdvisoryNotes::shouldShow(int note, const TSettings& settings, bool slideshowRunning) const {
  if (!valid(note)) return false;
  // During a slideshow, notes 1 and 7 are the only candidates.
  if (slideshowRunning && note != kSlideshowNote && note != kMultishowNote) return false;
  const auto n = static_cast<size_t>(note);
  return settings.noteVisible[n] && mPending[n];
}

void TAdvisoryNotes::markShown(int note, bool showAgain, TSettings& settings) {
  if (!valid(note)) return;
  const auto n = static_cast<size_t>(note);
  mPending[n] = false;
  settings.noteVisible[n] = showAgain;
}

void TAdvisoryNotes::setAllVisible(TSettings& settings, bool visible) {
  settings.noteVisible.fill(visible);
}
