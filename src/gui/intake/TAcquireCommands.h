#pragma once

#include "app/TMainServices.h"

#include <QObject>

#include <functional>

class QMenu;

// "Acquire Images from Camera/Scanner...": the acquisition wizard, then the
// first picture retrieved in the viewer. The camera folder is the setting
// "CameraSource".
//
// Owns no widgets: its action is in the window's command table. GUI thread only.
class TAcquireCommands final : public QObject {
  Q_OBJECT

 public:
  struct THooks {
    // Lists the file's folder and shows the file in the viewer.
    std::function<void(const QString& fullName)> showFile;
    // The folder the Folders tab lists (the wizard's default destination).
    std::function<QString()> workingFolder;
  };

  TAcquireCommands(const TMainServices& services, THooks hooks, QObject* parent = nullptr);
  // Makes the command and puts it into menu.
  void build(QMenu* menu);

 private:
  void acquire();

  TMainServices mServices;
  THooks mHooks;
};
