#include "TGuiPrompter.h"
#include "TGuiProgress.h"
#include "TSplash.h"
#include "TfrmMain.h"
#include "app/TCommandLine.h"
#include "app/TMainState.h"
#include "catalog/TCatalogFile.h"
#include "catalog/TGuiRecordDialogs.h"
#include "catalog/TdlgCreateOpenDatabase.h"
#include "catalog/TdmCatalogData.h"
#include "platform/TSettingsStore.h"
#include "common/TTempFolder.h"
#include "platform/TQuitSignals.h"
#include "platform/TSingleInstance.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Vexlor"));
  QApplication::setApplicationName(QStringLiteral("tallyframe"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tallyframe Manager"));
  QApplication::setApplicationVersion(QStringLiteral(TF_VERSION));

  const QStringList arguments = QApplication::arguments().mid(1);
  const TCommandLine commandLine = TCommandLine::parse(arguments);

  // Unattended runs show no window and report through their exit status.
  if (commandLine.unattended()) {
    std::fprintf(stderr, "tallyframe: %s is not available in this version\n", qPrintable(arguments.value(0)));
    return 2;
  }

  TSingleInstance instance;
  if (instance.sendToRunning(TMainState::handoverArguments(arguments))) return 0;
  if (const TStatus listening = instance.listen(); !listening)
    std::fprintf(stderr, "tallyframe: %s\n", qPrintable(listening.message()));

  TfrmMain window(arguments);
  auto* splash = new TSplash;
  splash->show();
  window.setSplash(splash);
  window.startUpProgress(5);
  window.startUpProgress(10);
  window.startUpProgress(40);
  TFileSettingsStore settings;
  TGuiPrompter prompter(&window);
  TGuiProgress progress(&window, window.statusGauge());
  TdmCatalogData catalog(settings, prompter, progress);
  TGuiRecordDialogs recordDialogs(&window);
  catalog.setRecordDialogs(&recordDialogs);
  catalog.setPathPrompt([&](QString& name, bool showOpen, QString& directory) {
    return TdlgCreateOpenDatabase::prompt(catalog, name, showOpen, directory, nullptr);
  });
  // First start: the default catalog is made, with its example entries.
  const TCatalogPaths paths = TCatalogPaths::standard();
  if (TdmCatalogData::resolveStartDirectory(arguments, settings, paths) == paths.defaultCatalog() &&
      !TCatalogFile::databaseExistsInDirectory(paths.defaultCatalog()))
    (void)catalog.createDatabase(paths.defaultCatalog(), QStringLiteral("VKL Default"), true);
  if (!catalog.dmCatalogDataCreate(arguments)) return 0;
  QTimer saveTimer;
  QObject::connect(&saveTimer, &QTimer::timeout, &catalog, &TdmCatalogData::autoSave);
  saveTimer.start(300000);
  QObject::connect(&instance, &TSingleInstance::argumentsReceived, &window, &TfrmMain::receiveArguments);
  TQuitSignals quitSignals;
  QObject::connect(&quitSignals, &TQuitSignals::quitRequested, &window, &TfrmMain::terminate);
  window.show();
  const int rc = QApplication::exec();
  catalog.shutdown();
  TTempFolder::cleanup();
  return rc;
}
