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
// program. A file kept inside an archive or inside the catalog is edited as
// a copy in the private temporary folder; a catalog's copy goes back into
// its entry when the user says the editing is over. GUI thread only.
class TFormatCommands final {
  Q_DECLARE_TR_FUNCTIONS(TFormatCommands)
 public:
  struct THooks {
    // The file the viewer shows, and whether it fills the screen.
    std::function<QString()> shownFile;
    std::function<bool()> fullScreen;
    // The list shows an archive's members, and a member's private copy.
    std::function<bool()> inArchive;
    std::function<QString(int row)> archiveCopy;
    // A catalog entry's thumbnail was dropped.
    std::function<void(const QString& fullName)> thumbnailChanged;
    // The window shows the simplified interface.
    std::function<bool()> simpleUser;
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
  // The same for a row of the list shown: an archive member or a file kept
  // in the catalog through its private copy.
  bool launchRow(int row, bool several);

 private:
  // The editor of a file's category, asked for when none is set; empty
  // when the user chose none.
  QString editorFor(const QString& name);
  bool start(const QString& editor, const QString& path, bool several);
  // After the editor of a stored file's copy: the copy back into the entry.
  void reloadStored(qint64 fileID, const QString& fullName, const QString& copy);
  void editFormats();
  void launchSelection();
  void unassociate();

  TMainServices mServices;
  TFormatRegistry& mFormats;
  THooks mHooks;
};
