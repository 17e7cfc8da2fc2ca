#pragma once

#include "app/TMainServices.h"
#include "intake/TFolderWatcher.h"

#include <QObject>

#include <functional>

class QMenu;

// "Watch Folder...": a folder whose new files are shown in the viewer the
// moment they are complete (a camera program or scanner saving into it).
// Watching adds nothing to the catalog. The watch lasts the session; the
// folder is the setting "WatchDirectoryDirectory".
//
// Owns the watcher; its action is in the window's command table. GUI thread
// only: the watcher reports on this thread. A file that arrives while a
// dialog is up is not shown (the dialog keeps the user's attention).
class TWatchCommands final : public QObject {
  Q_OBJECT

 public:
  struct THooks {
    // Lists the file's folder again and shows the file in the viewer.
    std::function<void(const QString& fullName)> showFile;
  };

  TWatchCommands(const TMainServices& services, THooks hooks, QObject* parent = nullptr);

  // Makes the command and puts it into menu.
  void build(QMenu* menu);
  // Starts watching folder (stored as the setting), or stops with an empty
  // folder; a failure is told through the prompter and returns false.
  bool setWatch(const QString& folder);
  const TFolderWatcher& watcher() const { return mWatcher; }

 private:
  void showDialog();
  void filesArrived(const QStringList& fullNames);

  TMainServices mServices;
  THooks mHooks;
  TFolderWatcher mWatcher;
};
