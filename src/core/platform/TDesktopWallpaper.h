#pragma once

#include "common/TStatus.h"

#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The desktop's wallpaper, set through the running desktop's own interface:
// GNOME's settings (gsettings), Plasma's scripting over D-Bus (qdbus, else
// dbus-send) or Xfce's settings (xfconf-query). The desktop is told apart at
// run time from XDG_CURRENT_DESKTOP, else DESKTOP_SESSION. Programs are run
// with argument lists, never through a shell; the picture's name enters the
// settings and the script only as a quoted literal.
//
// The picture itself is first copied to a folder of the program's own
// ("Wallpaper" in the user-data folder), so the desktop keeps its wallpaper
// when the file is moved, deleted, or was only a private copy (a member of
// an archive, a file kept in the catalog).
namespace TDesktopWallpaper {

enum class TStyle { Centered, Tiled, Stretched };
enum class TDesktop { Gnome, Plasma, Xfce, Other };

TDesktop desktopOf(const QProcessEnvironment& environment);

// One program to run.
struct TCommand {
  QString program;
  QStringList arguments;
  bool mayFail = false;  // a key older versions of the desktop lack
};

// The commands that make picture (an absolute path) the wallpaper. Xfce
// sets each backdrop listed in xfceProperties (the channel's property names;
// only those ending in "/last-image" count). Other desktops: none.
QList<TCommand> commands(TDesktop desktop, const QString& picture, TStyle style,
                         const QStringList& xfceProperties = {});

// The folder of the copies (with a trailing "/").
QString folder();

// Puts a copy of the picture in folder() under a new name and removes the
// copies made before it. A JPEG or PNG file is copied as it is; anything
// else is written from image (the picture as decoded) as PNG.
TStatus storePicture(const QString& source, const QImage& image, QString& stored);
// Whether storePicture copies source as it is (no decoded picture needed).
bool copiedAsIs(const QString& source);

// Sets the stored picture as the wallpaper of the running desktop; a desktop
// without a known interface, a missing program or one that fails gives the
// reason.
TStatus apply(const QString& stored, TStyle style,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

}  // namespace TDesktopWallpaper
