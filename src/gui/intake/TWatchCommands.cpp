// "Watch Folder...": new files of a folder shown as they arrive.
#include "TWatchCommands.h"

#include "app/TCommandTable.h"
#include "app/TMainState.h"
#include "app/TSettings.h"
#include "common/TPrompter.h"
#include "intake/TdlgWatchFolder.h"

#include <QMenu>

#include <utility>

// Arrivals go to filesArrived. A folder that disappears is reported only in the status bar, with
// no dialog.
TWatchCommands::TWatchCommands(const TMainServices& services, THooks hooks, QObject* parent)
    : QObject(parent), mServices(services), mHooks(std::move(hooks)) {
  connect(&mWatcher, &TFolderWatcher::filesArrived, this, &TWatchCommands::filesArrived);
  connect(&mWatcher, &TFolderWatcher::folderGone, this, [this] {
    mServices.statusText(tr("The watched folder %1 is gone: watching has stopped.").arg(mWatcher.folder()));
  });
}

// Registers one command in the command table and adds its action to the menu; the action calls
// showDialog.
void TWatchCommands::build(QMenu* menu) {
  TCommand command;
  command.id = QStringLiteral("actWatchFolder");
  command.text = tr("Watc&h Folder...");
  command.hint = tr("Shows the files saved, moved or copied into a folder as they arrive");
  command.run = [this] { showDialog(); };
  menu->addAction(mServices.commands->add(std::move(command)));
}

// Cancel changes nothing. On OK, an active dialog starts watching its folder (setWatch stores it).
// An inactive one remembers a non-empty folder and stops watching.
void TWatchCommands::showDialog() {
  mServices.beginDialog();
  TdlgWatchFolder dialog(mServices.prompter(), mServices.settings->watchDirectoryDirectory, mWatcher.active(),
                         mServices.window);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  mServices.endDialog();
  if (!accepted) return;
  if (dialog.active()) {
    setWatch(dialog.folder());
  } else {
    if (!dialog.folder().isEmpty()) mServices.settings->watchDirectoryDirectory = dialog.folder();
    setWatch({});
  }
}

// An empty folder stops watching and always succeeds. Otherwise the folder is stored in the
// settings before the watch is tried, so a folder that fails is still remembered. The failure is
// shown with the watcher's error text.
bool TWatchCommands::setWatch(const QString& folder) {
  if (folder.isEmpty()) {
    mWatcher.stop();
    return true;
  }
  mServices.settings->watchDirectoryDirectory = folder;
  if (!mWatcher.watch(folder)) {
    mServices.prompter().warning(tr("Error setting Watch Folder") + QStringLiteral("\n\n") +
                                 mWatcher.error());
    return false;
  }
  mServices.statusText(tr("Watching %1 for new files").arg(mWatcher.folder()));
  return true;
}

void TWatchCommands::filesArrived(const QStringList& fullNames) {
  // The first new name of the batch is shown; none while a dialog is up.
  if (mServices.flags->dialogShown) return;
  // Takes the first name unchecked, so each batch must hold at least one name.
  mHooks.showFile(fullNames.first());
}
