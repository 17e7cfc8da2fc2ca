#include "TfrmMain.h"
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
  TSingleInstance instance;
  if (instance.sendToRunning(arguments)) return 0;
  if (const TStatus listening = instance.listen(); !listening)
    std::fprintf(stderr, "tallyframe: %s\n", qPrintable(listening.message()));

  TfrmMain window;
  QObject::connect(&instance, &TSingleInstance::argumentsReceived, &window, &TfrmMain::receiveArguments);
  TQuitSignals quitSignals;
  QObject::connect(&quitSignals, &TQuitSignals::quitRequested, &window, &QWidget::close);
  window.show();
  const int rc = QApplication::exec();
  TTempFolder::cleanup();
  return rc;
}
