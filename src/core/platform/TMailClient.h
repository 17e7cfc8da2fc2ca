#pragma once

#include <QString>
#include <QStringList>

// The user's mail program, reached through the desktop's xdg-email: a new
// message with a subject and files attached. The command is an argument
// list (no shell); every file is given by its absolute path, so no name is
// taken for an option.
namespace TMailClient {

struct TCommand {
  QString program;
  QStringList arguments;
};

// The message's subject: the file's name for one file, "%d Files" for more.
QString subjectFor(const QStringList& files);

// The command that opens the mail program's new message.
TCommand composeCommand(const QStringList& files, const QString& subject);

}  // namespace TMailClient
