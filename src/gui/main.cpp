#include "TSplash.h"
#include "TfrmMain.h"
#include "app/TCommandLine.h"
#include "app/TMainState.h"
#include "common/TTempFolder.h"
#include "platform/TQuitSignals.h"
#include "platform/TSingleInstance.h"

#include <QApplication>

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
  QObject::connect(&instance, &TSingleInstance::argumentsReceived, &window, &TfrmMain::receiveArguments);
  TQuitSignals quitSignals;
  QObject::connect(&quitSignals, &TQuitSignals::quitRequested, &window, &TfrmMain::terminate);
  window.show();
  const int rc = QApplication::exec();
  TTempFolder::cleanup();
  return rc;
}
