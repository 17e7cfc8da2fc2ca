#pragma once

#include "app/TMainServices.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QWidget;
class TFormatRegistry;
class TIntakeCommands;
struct TScanReport;

// The Database menu and its commands: Create/Open, Re-open, Database Info,
// Manage Databases, Repair, Optimise, the storage method and the catalog's
// thumbnails, Source Folders and the Options entries; the intake commands
// (TIntakeCommands, owned here) sit in the same menu. It also keeps the
// Database tab's catalog summary and passes the catalog's "read again"
// signals on to the window's idle flags.
//
// Owns the intake commands, the summary label (a child of the page it was
// given) and the Re-open submenu's items; its actions are in the window's
// command table. GUI thread only. Nothing is built before buildDatabaseMenu(),
// which needs the services' catalog; every command fails as the data module
// reports it (a message through the window's prompter) and returns false.
class TCatalogCommands final : public QObject {
  Q_OBJECT

 public:
  // The window's steps these commands end with or take part of.
  struct THooks {
    std::function<void()> updateCaption;
    // Opens "Options" (advanced: "Advanced Options"), at the page of that title when given.
    std::function<void(bool advanced, const QString& page)> showOptions;
    // Writes the settings (formats and storage defaults are settings).
    std::function<void()> writeSettings;
    // Shows an advisory note at once.
    std::function<void(int note, int option)> showNote;
    // Shows the end of a scan.
    std::function<void(const TScanReport& report, const QString& title)> showScanSummary;
    // The full names of the files chosen in the list shown.
    std::function<QStringList()> selectedFiles;
    // Puts the catalog list commands ("Display All DB Files") into the menu.
    std::function<void(QMenu* menu)> addListCommands;
    // The file lists read again: files changed on disk and in the catalog.
    std::function<void()> reloadFileLists;
  };
  // The widgets of the window these commands fill.
  struct TPlaces {
    QMenu* databaseMenu = nullptr;
    QToolBar* mainToolbar = nullptr;
    QWidget* databasePage = nullptr;  // the Database tab's page, for the catalog summary
  };

  TCatalogCommands(const TMainServices& services, TFormatRegistry& formats, TPlaces places, THooks hooks,
                   QObject* parent = nullptr);
  ~TCatalogCommands() override;

  // Builds the Database menu, the summary and the catalog's signals; once,
  // after the catalog is attached.
  void buildDatabaseMenu();
  // Lists the known catalogs under "Re-open".
  void rebuildReopenMenu();
  // Runs a catalog command inside the dialog brackets; the caption and the
  // Re-open list follow at once.
  bool runCatalogCommand(const std::function<bool()>& command);
  // "Source Folders...".
  void showSourceFolders();
  TIntakeCommands& intake() { return *mIntake; }

 private:
  // "DB Storage Method..." and "Database Thumbnails...".
  void buildStorageCommands();
  void connectCatalogSignals();
  // A command of the table, placed in the Database menu.
  QAction* addCommand(const char* id, const QString& text, const QString& icon, std::function<void()> run);

  TMainServices mServices;
  TFormatRegistry& mFormats;
  TPlaces mPlaces;
  THooks mHooks;
  QMenu* mReopenMenu = nullptr;
  std::unique_ptr<TIntakeCommands> mIntake;
};
