#pragma once

#include <QIcon>
#include <QString>

// Icons for menus and tool bars: the desktop's icon theme first, by the
// freedesktop icon names, and a small drawn icon of our own when the theme
// has none (a bare system, a session without a desktop), so a tool button
// never ends up blank. GUI thread only.
namespace TIcons {

// The theme's icon of that freedesktop name, else the drawn fallback for it.
QIcon get(const QString& name);
// The theme's icon for the type of the file of that name (by its name, not
// read), else a drawn sign of its kind (picture, sound, film) or a page.
QIcon fileType(const QString& fileName);
// The drawn fallback alone (tests compare against it).
QIcon fallback(const QString& name);
// The program's own icon, as the window shows it.
QIcon application();

}  // namespace TIcons
