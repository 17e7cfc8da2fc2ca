#pragma once

#include "app/TMainContext.h"
#include "app/TMainServices.h"
#include "app/TModeDisplay.h"

#include <QObject>

#include <functional>

class QMenu;
class QTabWidget;
class TSearchPanel;

// The Database tab: the search panel with its one file list (search results
// or the catalog's own files), the Database menu's catalog lists, the search
// settings and what stops a running search. The panel is built once a
// catalog is attached, as a child of the tab's page; until then the page is
// empty, lends the context no list and its commands do nothing.
//
// GUI thread only.
class TDatabasePage final : public QObject {
  Q_OBJECT

 public:
  // What the page asks of the window.
  struct THooks {
    // The status bar's gauge: shown or hidden, its maximum (0: it runs but
    // tells no percentage) and its value (negative: unchanged).
    std::function<void(bool shown, int maximum, int value)> gauge;
    // The search panel's file type was chosen; the folder list follows it.
    std::function<void()> typeFilterChosen;
    // Whether the simplified interface is on.
    std::function<bool()> simpleUser;
    // The program was started with "/debug".
    bool debug = false;
  };

  // page is the tab's page in tabs; it is shown when a command fills its list.
  TDatabasePage(const TMainServices& services, QTabWidget* tabs, QWidget* page, THooks hooks);

  // How the context finds the list this page shows.
  TMainContext::TPage contextPage() const;
  // What the mode display asks of this tab: search results or all catalog
  // files, the header above the list, the mode area's splitter.
  TModeDisplay::TTab modeTab() const;

  // Builds the search panel on the page; once, after a catalog is attached.
  void build();
  // The search panel; null until build().
  TSearchPanel* panel() const { return mPanel; }

  // "Display All DB Files" in the Database menu.
  void buildCatalogListCommands(QMenu* menu);
  // "Display All DB Files": every catalog file in the list, read in portions
  // of the record cache setting.
  void displayAllDBFiles();

  // The search settings to the panel, and back.
  void applySettings();
  void collectSettings();

  // Stops a running search (a dialog comes up, another tab is shown).
  void cancelSearch();

 signals:
  // The list switched between search results and all catalog files.
  void modeChanged();

 private:
  TMainServices mServices;
  QTabWidget* mTabs;
  QWidget* mPage;
  THooks mHooks;
  TSearchPanel* mPanel = nullptr;
};
