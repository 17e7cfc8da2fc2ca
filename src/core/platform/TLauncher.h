#pragma once

#include "common/TStatus.h"

#include <QString>
#include <QStringList>

// Starting programs and opening documents. Arguments go to the program as a
// list: nothing passes through a shell.
namespace TLauncher {

// Opens a file with the desktop's default application for its type.
TStatus openDocument(const QString& path);

// Starts a program with its arguments, detached from ours.
TStatus startProgram(const QString& program, const QStringList& arguments);

}  // namespace TLauncher
