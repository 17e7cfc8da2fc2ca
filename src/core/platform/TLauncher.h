#pragma once

#include "common/TStatus.h"

#include <QString>
#include <QStringList>

// Starting programs and opening documents. Arguments go to the program as a
// list: nothing passes through a shell.
namespace TLauncher {

// Why a file would run as a program when opened (an executable, a script, a
// desktop launcher, judged by content and type, not by name or permission
// bits); empty for a document.
QString programReason(const QString& path);

// Opens a file with the desktop's default application for its type. A file
// that would run as a program is refused (Invalid, with the reason): opening
// a document never starts code that came with it.
TStatus openDocument(const QString& path);

// Starts a program with its arguments, detached from ours.
TStatus startProgram(const QString& program, const QStringList& arguments);

// Opens a file in the editor chosen for its category. A file that would run
// as a program is refused (Invalid, with the reason). The editor gets the
// file's absolute path as its one argument, so a name beginning with "-" is
// never taken for an option.
TStatus openInEditor(const QString& editor, const QString& path);

// The argument that names a file to a program: its absolute path.
QString fileArgument(const QString& path);

}  // namespace TLauncher
