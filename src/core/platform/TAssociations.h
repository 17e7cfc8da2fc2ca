#pragma once

#include "common/TStatus.h"

#include <QString>
#include <QStringList>

// The program as the desktop's default application for chosen file types,
// the freedesktop.org way: types are MIME types, the program is named by its
// installed desktop file, the choice is made through `xdg-mime default` and
// lives in the user's mimeapps.list ($XDG_CONFIG_HOME, else ~/.config).
// Nothing else of the desktop's configuration is touched. GUI thread.
namespace TAssociations {

// The desktop file that names the program ("net.vexlor.Tallyframe.desktop").
QString desktopId();

// The MIME types of extension patterns ("*.jpg;*.png;"), each once, in order;
// patterns without a known type are left out.
QStringList mimeTypesOf(const QString& patterns);

// The types of the user's mimeapps.list whose default is the program.
QStringList ownedTypes();

// The default applications the desktop names for a MIME type, most
// important first: the [Default Applications] entries of every mimeapps.list
// (the user's, the system's) and of the older defaults.list files, each
// desktop file id once.
QStringList defaultHandlers(const QString& mimeType);

// The name a desktop file gives its application ("Image Viewer"); the id
// itself when the file cannot be found or names none.
QString applicationName(const QString& desktopFileId);

// Makes the program the default for the types (xdg-mime, no shell).
TStatus setDefault(const QStringList& types);

// Takes the program out of the user's defaults for the types (every type
// when empty): each goes back to the desktop's own choice. The file is
// replaced safely.
TStatus clear(const QStringList& types = {});

}  // namespace TAssociations
