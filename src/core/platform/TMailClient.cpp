/*
 * Builds the subject and the argument list for an xdg-email call that opens a new message with
 * files attached. Every file is attached by absolute path; an empty subject adds no subject
 * option.
 */
#include "TMailClient.h"

#include <QFileInfo>

namespace TMailClient {

QString subjectFor(const QStringList& files) {
  // Any count other than one, zero included, gives "N Files".
  if (files.size() == 1) return QFileInfo(files.first()).fileName();
  return QStringLiteral("%1 Files").arg(files.size());
}

TCommand composeCommand(const QStringList& files, const QString& subject) {
  TCommand command{QStringLiteral("xdg-email"), {QStringLiteral("--utf8")}};
  if (!subject.isEmpty()) command.arguments << QStringLiteral("--subject") << subject;
  for (const QString& file : files) command.arguments << QStringLiteral("--attach") << QFileInfo(file).absoluteFilePath();
  return command;
}

}  // namespace TMailClient
