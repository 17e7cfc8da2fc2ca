#pragma once

#include "app/TMainServices.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

class TFormatRegistry;

// The window's commands on file types: "Supported Formats..." (the format
// dialog), "Open in Editor" (Ctrl+E: the chosen files in the editor of their
// category, asked for when none is set) and the hidden "Unassociate"
// (Ctrl+Shift+U: the program stops being the desktop's default for any
// type). An editor is started with the file's absolute path as its only
// argument, never through a shell, and never on a file that would run as a
// program. GUI thread only.
class TFormatCommands final {
  Q_DECLARE_TR_FUNCTIONS(TFormatCommands)
 public:
  struct THooks {
    // The files chosen in the list shown, and the one the viewer shows.
    std::function<QStringList()> selectedFiles;
    std::function<QString()> shownFile;
    std::function<void()> writeSettings;
    // The format lists changed: the file lists are read again.
    std::function<void()> formatsChanged;
  };
  TFormatCommands(const TMainServices& services, TFormatRegistry& formats, THooks hooks);

  // Menu ids, in their order.
  static QStringList menuIds();

  // Opens one file in its category's editor; false when the user stopped or
  // it failed (several: whether to go on with the next was asked).
  bool launchFile(const QString& path, bool several);

 private:
  void editFormats();
  void launchSelection();
  void unassociate();

  TMainServices mServices;
  TFormatRegistry& mFormats;
  THooks mHooks;
};
