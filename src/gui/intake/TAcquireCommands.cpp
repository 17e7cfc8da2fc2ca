// "Acquire Images from Camera/Scanner...".
#include "TAcquireCommands.h"

#include "app/TCommandTable.h"
#include "app/TSettings.h"
#include "catalog/TdmCatalogData.h"
#include "intake/TGphotoCamera.h"
#include "intake/TSaneScanner.h"
#include "intake/TdlgCameraWizard.h"
#include "platform/TAppFolders.h"

#include <QMenu>

#include <utility>

TAcquireCommands::TAcquireCommands(const TMainServices& services, THooks hooks, QObject* parent)
    : QObject(parent), mServices(services), mHooks(std::move(hooks)) {}

// Registers one command in the window's command table and adds the action the table returns to the
// menu; the action runs acquire on this object, so the object must outlive it.
void TAcquireCommands::build(QMenu* menu) {
  TCommand command;
  command.id = QStringLiteral("actAcquire");
  command.text = tr("Acq&uire Images from Camera/Scanner...");
  command.icon = QStringLiteral("camera-photo");
  command.hint = tr("Brings pictures from a camera or a scanner into a folder and the database");
  command.run = [this] { acquire(); };
  menu->addAction(mServices.commands->add(std::move(command)));
}

// Returns at once without a catalog. An inactive or read-only catalog is not handed to the wizard
// at all (it gets nullptr), while the wizard still runs.
void TAcquireCommands::acquire() {
  TdmCatalogData* catalog = mServices.catalog();
  if (!catalog) return;
  // Pictures go into the catalog only when it may be changed now.
  const bool insert = catalog->active() && !catalog->dbRecord().readOnly;
  // beginDialog and endDialog bracket the modal wizard, and showFile runs only after the bracket
  // is closed.
  mServices.beginDialog();
  // SANE is started while the wizard is up: it may hold a scanner open.
  TSaneScanner sane;
  TdlgCameraWizard wizard(mServices.prompter(), catalog->progress(), insert ? catalog : nullptr,
                          mServices.settings->cameraSource, mHooks.workingFolder(), mServices.window);
  wizard.setPicturesFolder(TAppFolders::pictures());
  // Both callbacks capture the local sane by reference, which stays valid because exec is modal
  // and returns before sane is destroyed; when sane.status() is false the device list is empty.
  wizard.setScanner([&sane](const QString& device, const QString& source,
                            QList<QImage>& images) { return sane.scan(device, source, images); },
                    sane.status() ? sane.devices() : QStringList(),
                    [&sane](const QString& device) { return sane.sources(device); });
  TGphotoCamera gphoto;
  TStatus detected;
  wizard.setCameras(gphoto.detect(detected));
  const bool done = wizard.exec() == QDialog::Accepted;
  mServices.endDialog();
  // Only the first retrieved file is shown, and only when the wizard was accepted.
  if (done && !wizard.report().retrieved.isEmpty()) mHooks.showFile(wizard.report().retrieved.first());
}
