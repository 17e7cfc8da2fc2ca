#pragma once

#include "app/TMainServices.h"
#include "intake/TCatalogUpdate.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class QMenu;
class QToolBar;
class TFormatRegistry;
class TdlgAddDir;
struct TScanReport;

// The commands that bring files into the catalog or take them out: the
// add-files wizard, "Update Database", "Add Folder to Database", "Add to
// DB" and "Remove from DB" (on the files chosen in the list shown), and the
// duplicate check; and the default-keyword and format editors the wizard
// opens.
//
// Owns no widgets: its actions belong to the window's command table.
// GUI thread only. Commands need the services' catalog; they fail as the
// data module reports it (a message through the window's prompter) and
// return false, as they do when the user cancels.
class TIntakeCommands final : public QObject {
  Q_OBJECT

 public:
  // The window's steps these commands run inside or end with.
  struct THooks {
    // Runs a catalog command inside the dialog brackets, then refreshes the
    // caption and the Re-open list.
    std::function<bool(const std::function<bool()>& command)> runCommand;
    // The full names of the files chosen in the list shown.
    std::function<QStringList()> selectedFiles;
    std::function<void(const TScanReport& report, const QString& title)> showScanSummary;
    // Shows an advisory note at once.
    std::function<void(int note, int option)> showNote;
    // Writes the settings after the formats changed.
    std::function<void()> writeSettings;
    // The file lists read again (a file stored as it was added may have left its folder).
    std::function<void()> reloadFileLists;
  };

  TIntakeCommands(const TMainServices& services, TFormatRegistry& formats, THooks hooks,
                  QObject* parent = nullptr);

  // Makes the commands and puts them into menu (the wizard also on toolbar).
  void build(QMenu* menu, QToolBar* toolbar);
  // "Add Folder to Database": a source folder is checked for new files (or
  // its new sub-folders added); another folder opens the add-files wizard.
  bool addFolderToDatabase(const QString& folder);
  // "Add to DB" / "Remove from DB" for the files chosen in the list shown
  // (its current one when none is chosen).
  bool addCurrentFileToDatabase(bool add);
  // Files and folders dropped on a catalog list: asked first when
  // "ConfirmDragDrop" is on, then each file inserted and each folder taken
  // as "Add Folder to Database" does, stopping at the first refusal.
  bool insertDroppedFiles(const QStringList& names);
  // "Update Database...": the update dialog; with an automatic mode (at
  // start) it runs at once with the mode's choices.
  bool updateDatabase(TCatalogUpdate::Automatic automatic = TCatalogUpdate::Automatic::None);

 private:
  void setupWizard(TdlgAddDir& wizard);
  void editDefaultKeywords(const QList<qint64>& pathIDs, qint64 focused);
  void editFormats();

  TMainServices mServices;
  TFormatRegistry& mFormats;
  THooks mHooks;
};
