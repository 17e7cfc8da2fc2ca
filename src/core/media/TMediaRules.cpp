/*
 * Holds the player's rules as free functions. They cover when playback starts, where a video goes
 * in its panel, the size menu's checked entry, position text, sound-file captions, and which files
 * are private copies. TStallWatch is the only part with state: it is reset at each start and fed
 * one position per timer tick.
 */
#include "TMediaRules.h"

#include "common/TTempFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace TMediaRules {

// Only a selection that may be moving past a file waits to settle; an open or a slideshow step
// plays at once.
TStart playbackStart(TAsk ask) {
  switch (ask) {
    case TAsk::Quiet:
      return TStart::Never;
    case TAsk::Select:
      return TStart::AfterSettle;
    case TAsk::Open:
    case TAsk::Slideshow:
      return TStart::Now;
  }
  return TStart::Never;
}

TVideoPlace placeVideo(QSize natural, QSize panel, const TVideoFit& fit) {
  TVideoPlace place;
  if (natural.width() < 3 || natural.height() < 1) return place;
  // With stretch or shrink on, defaultZoom is the starting size; the user's zoom applies only when
  // neither is set.
  const int zoom = fit.stretch || fit.shrink ? fit.defaultZoom : fit.zoom;
  // The border is taken from both sides; too small a panel gives 0 room, which skips the fitting
  // below.
  const int availableWidth = std::max(0, panel.width() - 2 * fit.border);
  const int availableHeight = std::max(0, panel.height() - 2 * fit.border);
  int width = static_cast<int>(std::lround(natural.width() * double(zoom) / 100.0));
  int height = static_cast<int>(std::lround(natural.height() * double(zoom) / 100.0));
  if (availableWidth > 0 && availableHeight > 0) {
    const double widthRatio = double(width) / availableWidth;
    const double heightRatio = double(height) / availableHeight;
    // The side that reaches further decides; the fit keeps the aspect ratio.
    if (widthRatio > heightRatio) {
      // Example: a 640x480 video in a panel of 402x302 with border 1 has 400x300 of room. Both
      // ratios are 1.6, so height decides: with shrink on it becomes 300, and width becomes
      // lround(640*300/480) = 400.
      if ((width > availableWidth && fit.shrink) || (width < availableWidth && fit.stretch)) {
        width = availableWidth;
        height = static_cast<int>(std::lround(double(natural.height()) * width / natural.width()));
      }
    } else if ((height > availableHeight && fit.shrink) || (height < availableHeight && fit.stretch)) {
      height = availableHeight;
      width = static_cast<int>(std::lround(double(natural.width()) * height / natural.height()));
    }
  }
  // A size of zero, a negative size or one above this cap falls back to the panel's room.
  constexpr int kLargest = 30000;
  if (width <= 0 || width > kLargest || height <= 0 || height > kLargest) {
    width = availableWidth;
    height = availableHeight;
  }
  // Example: a 400-wide picture in 500 of room starts at x = 1 + 50 = 51 when centred.
  int x = fit.border;
  int y = fit.border;
  if (fit.center && width < availableWidth)
    x += static_cast<int>(std::lround((availableWidth - width) / 2.0));
  if (fit.center && height < availableHeight)
    y += static_cast<int>(std::lround((availableHeight - height) / 2.0));
  place.rect = QRect(x, y, width, height);
  // Zoom is taken from width only and truncated. Example: 400*100/640 gives 62.
  place.zoom = width * 100 / natural.width();
  return place;
}

// Only the exact menu values check an entry; any other zoom reads as Custom.
TSizeChoice sizeChoice(int percent) {
  switch (percent) {
    case 50:
      return TSizeChoice::Half;
    case 100:
      return TSizeChoice::Normal;
    case 200:
      return TSizeChoice::Double;
    default:
      return TSizeChoice::Custom;
  }
}

int percentOf(TSizeChoice choice) {
  switch (choice) {
    case TSizeChoice::Half:
      return 50;
    case TSizeChoice::Normal:
      return 100;
    case TSizeChoice::Double:
      return 200;
    case TSizeChoice::Custom:
      return 0;
  }
  return 0;
}

QString positionText(qint64 ms) {
  const qint64 seconds = std::max<qint64>(0, ms) / 1000;
  const qint64 hours = seconds / 3600;
  // Minutes wrap at 60 only when hours are shown. Example: 3725000 ms gives "1:02:05", and 65000
  // ms gives "1:05".
  const qint64 minutes = seconds / 60 % 60;
  const QString secs = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
  if (hours == 0) return QStringLiteral("%1:%2").arg(minutes).arg(secs);
  return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secs);
}

QString progressText(qint64 positionMs, qint64 lengthMs) {
  return positionText(positionMs) + QStringLiteral(" / ") + positionText(lengthMs);
}

TCaption caption(const QString& fileName, const TMusicTag& tag) {
  TCaption made;
  // A tag with neither artist nor title shows just the file name, with no info lines.
  if (tag.artist.isEmpty() && tag.title.isEmpty()) {
    made.title = QFileInfo(fileName).fileName();
    return made;
  }
  made.title = tag.artist + u'\n' + tag.title;
  // Each field gives a "Label:  value" line, and empty values are left out; year and track 0 count
  // as empty.
  const auto line = [&](const char* label, const QString& value) {
    if (!value.isEmpty())
      made.info += QCoreApplication::translate("TMediaRules", label) + QStringLiteral(":  ") + value + u'\n';
  };
  line("Artist", tag.artist);
  line("Title", tag.title);
  line("Album", tag.album);
  line("Genre", tag.genre);
  line("Year", tag.year > 0 ? QString::number(tag.year) : QString());
  line("Track #", tag.track > 0 ? QString::number(tag.track) : QString());
  // A comment that is only a ripping tool's stamp ("RealJuk") is not shown.
  if (!tag.comment.contains(QLatin1String("RealJuk"))) line("Comment", tag.comment);
  return made;
}

void TStallWatch::reset() {
  mLast = -1;
  mMoved = false;
  mStill = 0;
}

bool TStallWatch::tick(qint64 positionMs) {
  // Movement counts only after a first position has been seen, so the first tick never counts as
  // movement.
  if (mLast >= 0 && positionMs != mLast) mMoved = true;
  const bool still = positionMs == mLast;
  mLast = positionMs;
  // A changed position, or any position before the first movement, clears the still count.
  if (!still || !mMoved) {
    mStill = 0;
    return false;
  }
  // Example: a 3-second timeout at 200 ms ticks gives a limit of 15. The 16th still tick in a row
  // after movement reports a stall.
  return ++mStill > mLimit;
}

bool isPrivateCopy(const QString& path) {
  const QString folder = TTempFolder::path();
  if (folder.isEmpty() || path.isEmpty()) return false;
  // The path is made absolute and cleaned first, so relative paths and ".." parts are compared in
  // the same form as the temporary folder.
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(folder);
}

}  // namespace TMediaRules
