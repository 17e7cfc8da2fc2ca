/*
 * The GUI program's entry point. It answers --help and --version on the console, sets the
 * application's identity, parses the command line, and hands the arguments to a running instance
 * when one accepts them. Otherwise it builds the main window with a splash, the temporary search
 * database, the settings, the progress gauge and the catalog with its dialogs and prompts. On
 * first start it creates the default catalog, opens the catalog, attaches it to the window and
 * runs the event loop. The single-instance checks come before any window, and the catalog is
 * attached only after it opened.
 */
#include "TGuiProgress.h"
#include "TSplash.h"
#include "TfrmMain.h"
#include "app/TCommandLine.h"
#include "app/TMainState.h"
#include "catalog/TCatalogFile.h"
#include "catalog/TGuiRecordDialogs.h"
#include "catalog/TPasswordBox.h"
#include "catalog/TdlgCreateOpenDatabase.h"
#include "catalog/TdmCatalogData.h"
#include "common/TTempFolder.h"
#include "formats/TFormatSupport.h"
#include "imaging/TPictureDecoder.h"
#include "platform/TQuitSignals.h"
#include "platform/TSettingsStore.h"
#include "platform/TSingleInstance.h"
#include "search/TdmTempDB.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

#include <algorithm>
#include <cstdio>

namespace {

// --help and --version are answered before any window system is touched, so
// they work on a text console and in scripts.
bool printedInformation(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray argument(argv[i]);
    // "--" ends the scan, so a file named "--help" after it is not taken as an option.
    if (argument == "--") break;
    if (argument == "--version" || argument == "-V") {
      std::printf("tallyframe %s\n", TF_VERSION);
      return true;
    }
    if (argument == "--help" || argument == "-h") {
      std::printf(
          "Usage: tallyframe [OPTIONS] [FILE]\n\n"
          "Tallyframe Manager: catalogue, find, view and process pictures and other files.\n"
          "FILE is shown when the program starts (a second start hands it to the running\n"
          "program). The command line without a window is tallyframe-cli.\n\n"
          "Options (the classic /NAME forms are accepted too):\n"
          "  --db DIR          open the catalog in DIR (/db:DIR)\n"
          "  --log             write a log of the catalog's start-up (/LOG)\n"
          "  --slideshow       start a slideshow of the start list (/SLIDESHOW)\n"
          "  --multishow       start a multishow (/MULTISHOW)\n"
          "  --update[=new|gone|all]\n"
          "                    update the catalog from its source folders with nobody\n"
          "                    answering, then exit (/UPDATE or /UPDATENEW: new files;\n"
          "                    /UPDATEGONE: vanished ones; /UPDATEALL: both); the exit\n"
          "                    status is 1 when the update did not complete, or was not\n"
          "                    run because the program is already running\n"
          "  --backup          unattended backup: not available in this version\n"
          "  --import FILE     import catalog entries from FILE (/IMPORT:FILE)\n"
          "  --uninstall       give the file types back to their previous programs (/UNINSTALL)\n"
          "  --debug           show the full error of a failed search (/debug)\n"
          "  -h, --help        show this help and exit\n"
          "  -V, --version     show the version and exit\n");
      return true;
    }
  }
  // No information option was found, so the caller goes on to start the program.
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Printing happens before QApplication exists, so no display connection is needed for these two
  // options.
  if (printedInformation(argc, argv)) return 0;
  // The web pane's engine shares the window's graphics contexts.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Vexlor"));
  QApplication::setApplicationName(QStringLiteral("tallyframe"));
  // Ties the windows to the installed launcher (its icon and name in the panel).
  QGuiApplication::setDesktopFileName(QStringLiteral("net.vexlor.Tallyframe"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tallyframe Manager"));
  QApplication::setApplicationVersion(QStringLiteral(TF_VERSION));
  TFormatSupport::allowLargePictures();
  TPictureDecoder::serveThumbnails();

  // mid(1) drops the program's own name; the arguments keep their classic /NAME forms for the
  // parser.
  const QStringList arguments = QApplication::arguments().mid(1);
  const TCommandLine commandLine = TCommandLine::parse(arguments);

  // The unattended backup is not built; the update runs in the window.
  if (commandLine.action == TCommandLine::Action::Backup) {
    std::fprintf(stderr, "tallyframe: %s is not available in this version\n", qPrintable(arguments.value(0)));
    // Status 2 is also what a failed start-up returns below; 1 is kept for an update that was not
    // done.
    return 2;
  }

  TSingleInstance instance;
  // The running program has its own catalog and a person at it: an update
  // with nobody answering is not run there, and the caller is told so.
  if (commandLine.action == TCommandLine::Action::Update && instance.isRunning()) {
    std::fputs(
        "tallyframe: the program is already running, so the update was not done; close the running "
        "program and start the update again\n",
        stderr);
    return 1;
  }
  // The running program has its own working folder: paths go over absolute.
  if (instance.sendToRunning(
          TMainState::handoverArguments(TCommandLine::withAbsolutePaths(arguments, QDir::currentPath()))))
    return 0;
  // A failure to listen is only reported on stderr; the start goes on.
  if (const TStatus listening = instance.listen(); !listening)
    std::fprintf(stderr, "tallyframe: %s\n", qPrintable(listening.message()));

  TfrmMain window(arguments);
  // The splash is created on the heap and handed to the window. The password prompt holds it
  // through a QPointer, so it hides it only while it still exists.
  auto* splash = new TSplash;
  splash->show();
  window.setSplash(splash);
  // The numbers 5, 10 and 40 mark the start-up stages on the splash's progress.
  window.startUpProgress(5);

  TdmTempDB tempDb;
  if (!tempDb.status()) {
    window.prompter().error(QObject::tr("Error encountered on start up") + QStringLiteral("\n") +
                            tempDb.status().message());
    // This returns before the settings and the catalog are made.
    return 2;
  }
  window.startUpProgress(10);

  TFileSettingsStore settings;
  TGuiProgress progress(&window, window.statusGauge());
  TdmCatalogData catalog(settings, window.prompter(), progress);
  TGuiRecordDialogs recordDialogs(&window);
  catalog.setRecordDialogs(&recordDialogs);
  // Both prompts capture window and catalog by reference; both objects live in main until after
  // the event loop returns.
  catalog.setPathPrompt([&](QString& name, bool showOpen, QString& directory) {
    return TdlgCreateOpenDatabase::prompt(catalog, name, showOpen, directory, &window);
  });
  catalog.setPasswordPrompt([&window, shown = QPointer<TSplash>(splash)](const QString& caption) {
    if (shown) shown->hide();  // the splash would cover the box
    return TPasswordBox::ask(&window, caption);
  });
  // First start: the default catalog is made, with its example entries.
  const TCatalogPaths paths = TCatalogPaths::standard();
  const QStringList startSwitches = commandLine.startSwitches();
  // The default catalog is created only when the start directory resolves to it and no database is
  // there yet. Its status is discarded; the opening below decides whether the program goes on.
  if (TdmCatalogData::resolveStartDirectory(startSwitches, settings, paths) == paths.defaultCatalog() &&
      !TCatalogFile::databaseExistsInDirectory(paths.defaultCatalog()))
    (void)catalog.createDatabase(paths.defaultCatalog(), QStringLiteral("VKL Default"), true);
  // When opening fails, the program ends with status 0 before the window is ever shown.
  if (!catalog.dmCatalogDataCreate(startSwitches)) return 0;
  window.attach(settings, catalog);
  window.startUpProgress(40);

  QObject::connect(&instance, &TSingleInstance::argumentsReceived, &window, &TfrmMain::receiveArguments);
  TQuitSignals quitSignals;
  // A quit request from the platform's signals runs the window's own terminate path rather than
  // just stopping the loop.
  QObject::connect(&quitSignals, &TQuitSignals::quitRequested, &window, &TfrmMain::terminate);
  window.show();
  // std::max lets a non-zero status set by the window outrank exec's 0, for example 1 for an
  // unattended update that did not complete.
  const int rc = std::max(QApplication::exec(), window.exitStatus());
  // The temporary folder is cleaned up after the loop ends, before the catalog, the temporary
  // database and the window are destroyed.
  TTempFolder::cleanup();
  return rc;
}
