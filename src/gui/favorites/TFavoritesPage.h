#pragma once

#include "app/TMainContext.h"
#include "app/TMainServices.h"
#include "app/TModeDisplay.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QMenu;
class QTabWidget;
class TFavoritesPanel;
class TdlgSearch;
class TdmTempDB;

// The Favorites tab: the favorites panel and its list, "Add to Favorites"
// and "Remove Favorite", the list following file operations, starting and
// closing the lists (with the question whether to save a changed one), and
// the "Find File" window with "Find Next". The panel is a child of the tab's
// page; the "Find File" window is made on first use and kept.
//
// GUI thread only. Failures are told through the window's prompter.
class TFavoritesPage final : public QObject {
  Q_OBJECT

 public:
  // What the page asks of the window.
  struct THooks {
    // The files "Add to Favorites" takes from the list shown; a file kept
    // inside the catalog comes as its favorites line.
    std::function<QStringList()> chosenFiles;
    // A file "Find File" found: its folder is listed at that file.
    std::function<void(const QString& fullName)> locate;
    // A find runs (or ended): the window waits, the dialog stays usable.
    std::function<void(bool busy)> busy;
  };

  // page is the tab's page in tabs.
  TFavoritesPage(const TMainServices& services, QTabWidget* tabs, QWidget* page, THooks hooks);

  // How the context finds the list this page shows.
  TMainContext::TPage contextPage() const;
  // What the mode display asks of this tab: the header above the list and
  // the mode area's splitter.
  TModeDisplay::TTab modeTab() const;

  // Builds the panel on the page over the favorites' working table; once.
  void build(TdmTempDB& temp);
  // The favorites panel; null until build().
  TFavoritesPanel* panel() const { return mPanel; }

  // "Add to Favorites", "Remove Favorite", "Find File..." and "Find Next..."
  // in menu.
  void buildCommands(QMenu* menu);
  // The "Find File" window, made on first use and kept.
  TdlgSearch* findFileDialog();

  // Reads the favorites list the settings name; after the settings are read.
  void start();
  // Asks to save a changed list: false when the user stays.
  bool close();
  // Runs a file operation; a favorites list it changed counts as changed.
  void followFavorites(const std::function<void()>& operation);

 private:
  TMainServices mServices;
  QTabWidget* mTabs;
  QWidget* mPage;
  THooks mHooks;
  TFavoritesPanel* mPanel = nullptr;
  TdlgSearch* mFindFile = nullptr;
};
