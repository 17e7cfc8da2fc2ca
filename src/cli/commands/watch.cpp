// tallyframe-cli watch FOLDER
#include "TCliCommand.h"
#include "commands/TCliSession.h"
#include "intake/TFolderWatcher.h"
#include "platform/TQuitSignals.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace {

// Runs the Qt event loop until Ctrl+C, a polite kill, or the folder vanishing. rc is captured by
// reference so that the folderGone handler decides what watch returns after exec comes back.
int watch(TCliContext& context, const TCliArguments& arguments) {
  const QString folder = TCliSession::absolute(arguments.at(0));
  TFolderWatcher watcher;
  // A folder that cannot be watched is reported from watcher.error() before any signal is
  // connected or the loop is entered.
  if (!watcher.watch(folder)) {
    context.error(watcher.error());
    return kExitFailed;
  }
  int rc = kExitDone;
  // Ctrl+C (and a polite kill) end the watch as its normal end.
  TQuitSignals quitSignals;
  // exit(0) only ends exec; rc keeps kExitDone, which is the normal end.
  QObject::connect(&quitSignals, &TQuitSignals::quitRequested, qApp, [] { QCoreApplication::exit(0); });
  QObject::connect(&watcher, &TFolderWatcher::filesArrived, qApp, [&context](const QStringList& files) {
    for (const QString& file : files) {
      if (context.json)
        context.out
            << QJsonDocument(QJsonObject{{QStringLiteral("File"), file}}).toJson(QJsonDocument::Compact);
      else
        context.out << file << '\n';
    }
    // Each file is printed as it comes, on a pipe too.
    context.out.flush();
  });
  // rc is set before the loop is left, because exec's own return value is ignored below. That is
  // how the exit becomes kExitFailed although exit(0) is called.
  QObject::connect(&watcher, &TFolderWatcher::folderGone, qApp, [&context, &rc, &watcher] {
    context.error(QStringLiteral("%1 was deleted or moved away: the watch has ended").arg(watcher.folder()));
    rc = kExitFailed;
    QCoreApplication::exit(0);
  });
  if (!context.quiet) {
    // The banner goes to stderr, so stdout carries only file names or JSON objects.
    context.err << "Watching " << watcher.folder() << " for new files; Ctrl+C ends.\n";
    context.err.flush();
  }
  QCoreApplication::exec();
  return rc;
}

const TCliCommand kWatch(
    {QStringLiteral("watch"),
     QStringLiteral("print each new file of a folder as soon as it is complete"),
     QStringLiteral("FOLDER"),
     1,
     1,
     {},
     QStringLiteral("Prints the full name of every file that arrives in FOLDER (not its\n"
                    "sub-folders) once it is complete: written and closed, or moved in from\n"
                    "elsewhere. A file still being written, renamed inside FOLDER or written\n"
                    "again is not printed. Each name is printed at once, on a pipe too; with\n"
                    "--json, one object {\"File\": name} a line. Ctrl+C ends the watch (exit\n"
                    "0); the folder being deleted or moved away ends it with exit 2.\n"),
     watch});

}  // namespace
