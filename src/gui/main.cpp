#include "TGuiPrompter.h"
#include "TGuiProgress.h"
#include "TfrmMain.h"
#include "catalog/TCatalogFile.h"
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
  TSingleInstance instance;
  if (instance.sendToRunning(arguments)) return 0;
  if (const TStatus listening = instance.listen(); !listening)
    std::fprintf(stderr, "tallyframe: %s\n", qPrintable(listening.message()));

  TfrmMain window;
  TFileSettingsStore settings;
  TGuiPrompter prompter(&window);
  TGuiProgress progress(&window, window.statusGauge());
  TdmCatalogData catalog(settings, prompter, progress);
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
  QObject::connect(&quitSignals, &TQuitSignals::quitRequested, &window, &QWidget::close);
  window.show();
  const int rc = QApplication::exec();
  catalog.shutdown();
  TTempFolder::cleanup();
  return rc;
}
