#pragma once

#include "media/TMusicTag.h"

#include <QCoreApplication>
#include <QRect>
#include <QSize>
#include <QString>

// The rules of the media player that need no player: when playback of a
// file starts, where a video's picture goes in its panel and at what zoom,
// which video size choice is checked, how a position reads, what a sound
// file's caption says, and which files the player may remove when it lets
// go of them. Functions only; any thread.
namespace TMediaRules {

// How the file came to the player.
enum class TAsk {
  Quiet,      // selected without being opened (a right click for the pop-up menu)
  Select,     // a click or a navigation key: the user may be moving past it
  Open,       // a double click, Enter, or the "Play" command
  Slideshow,  // a slideshow step
};
enum class TStart {
  Never,        // shown, but it waits for "Play"
  AfterSettle,  // plays once the selection has rested on it for kSettleMs
  Now,
};
// A selection that rests this long on a file is no longer moving past it.
constexpr int kSettleMs = 500;
TStart playbackStart(TAsk ask);

// How a video is fitted into its panel. Zoom is in percent of the video's
// own size; with stretch or shrink on, the layout starts from defaultZoom.
struct TVideoFit {
  int zoom = 100;
  int defaultZoom = 100;
  bool stretch = false;  // enlarge small videos to the panel
  bool shrink = false;   // reduce large videos to the panel
  bool center = true;    // centre a picture smaller than the panel
  int border = 1;        // inset in pixels on every side
};
struct TVideoPlace {
  QRect rect;    // where the picture is drawn; empty while the size is unknown
  int zoom = 0;  // the zoom that results, in percent of the video's own width
};
// Nothing is placed before the video's size is known (width of 3 or more).
TVideoPlace placeVideo(QSize natural, QSize panel, const TVideoFit& fit);

// The video size menu's entries, and which of them a zoom checks.
enum class TSizeChoice { Half, Normal, Double, Custom };
TSizeChoice sizeChoice(int percent);
int percentOf(TSizeChoice choice);  // 0 for Custom

// A position in milliseconds: "m:ss", with hours "h:mm:ss"; negative
// values read as 0.
QString positionText(qint64 ms);
// "position / length".
QString progressText(qint64 positionMs, qint64 lengthMs);

// What a sound file's panel says: the title (artist and title lines, or the
// file name when the tag has neither) and one line per tag field.
struct TCaption {
  QString title;
  QString info;
};
TCaption caption(const QString& fileName, const TMusicTag& tag);

// Playback that stops moving is stopped: fed the position at each tick of a
// kStallTickMs timer while playing, the watch says when the position has
// stood still for longer than timeoutSeconds once it had started to move
// (loading before the first move is not a stall).
constexpr int kStallTickMs = 200;
class TStallWatch {
 public:
  explicit TStallWatch(int timeoutSeconds = 3) : mLimit(timeoutSeconds * 1000 / kStallTickMs) {}
  // A new start (playing again after a pause, a seek, another file).
  void reset();
  // True when playback has stalled.
  bool tick(qint64 positionMs);

 private:
  int mLimit;
  qint64 mLast = -1;
  bool mMoved = false;
  int mStill = 0;
};

// Copies made only for showing (an archive's member, a file kept inside the
// catalog) lie in the process's private temporary folder; the player
// removes such a copy once it lets go of it.
bool isPrivateCopy(const QString& path);

}  // namespace TMediaRules
