#include "TCliCommand.h"
#include "TCliPassword.h"
#include "TCliProgress.h"
#include "TCliPrompter.h"
#include "common/TTempFolder.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void printUsage(QTextStream& out) {
  out << "Usage: tallyframe-cli [--catalog DIR] [--json] [--yes] [--overwrite=skip|replace|rename]\n"
         "                      [--password-file FILE] COMMAND [ARGUMENTS...]\n\n"
         "Catalogues, finds and processes a collection of pictures and other files\n"
         "without a window. Each command has --help.\n\n"
         "Global options:\n"
         "  --catalog DIR   the catalog folder (default: the one the program uses)\n"
         "  --json          print the result as one JSON document\n"
         "  --yes           answer every question Yes (nothing waits without a terminal)\n"
         "  --overwrite=M   when a file exists: skip, replace or rename\n"
         "  --password-file FILE\n"
         "                  the catalog's password, on the first line of FILE (without\n"
         "                  it, a catalog with a password asks on the terminal)\n"
         "  --help          this text\n"
         "  --version       the program's version\n\n"
         "Commands:\n";
  for (const TCliCommand* command : TCliCommand::all())
    out << "  " << command->name().leftJustified(18) << command->summary() << '\n';
  out << "\nExit status: 0 done, 1 some items failed, 2 failed.\n";
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Vexlor"));
  QCoreApplication::setApplicationName(QStringLiteral("tallyframe"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TF_VERSION));

  QTextStream out(stdout);
  QTextStream err(stderr);

  // Global options come before the command.
  QStringList arguments = QCoreApplication::arguments().mid(1);
  QString catalogDir;
  QString overwrite;
  QString passwordFile;
  bool json = false;
  bool yes = false;
  while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"))) {
    const QString option = arguments.takeFirst();
    if (option == u"--help") {
      printUsage(out);
      return kExitDone;
    }
    if (option == u"--version") {
      out << "tallyframe-cli " << TF_VERSION << '\n';
      return kExitDone;
    }
    if (option == u"--json") {
      json = true;
    } else if (option == u"--yes") {
      yes = true;
    } else if (option == u"--catalog" && !arguments.isEmpty()) {
      catalogDir = arguments.takeFirst();
    } else if (option.startsWith(QLatin1String("--catalog="))) {
      catalogDir = option.mid(10);
    } else if (option == u"--password-file" && !arguments.isEmpty()) {
      passwordFile = arguments.takeFirst();
    } else if (option.startsWith(QLatin1String("--password-file="))) {
      passwordFile = option.mid(16);
    } else if (option.startsWith(QLatin1String("--overwrite="))) {
      overwrite = option.mid(12);
      if (overwrite != u"skip" && overwrite != u"replace" && overwrite != u"rename") {
        err << "tallyframe-cli: --overwrite takes skip, replace or rename\n";
        return kExitFailed;
      }
    } else {
      err << "tallyframe-cli: unknown option " << option << "\n";
      return kExitFailed;
    }
  }
  if (arguments.isEmpty()) {
    printUsage(err);
    return kExitFailed;
  }
  const TCliCommand* command = TCliCommand::find(arguments.first());
  if (!command) {
    err << "tallyframe-cli: unknown command " << arguments.first() << " (see --help)\n";
    return kExitFailed;
  }

  TCliPrompter prompter(yes);
  TCliProgress progress;
  TCliPassword password(passwordFile, err);
  TCliContext context{catalogDir, json, yes, overwrite, prompter, progress, password, out, err};
  prompter.beginCommand();
  const int rc = command->run(context, arguments);
  progress.hide();
  out.flush();
  TTempFolder::cleanup();
  return rc;
}
