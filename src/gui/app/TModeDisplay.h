#pragma once

#include "app/TMainServices.h"
#include "search/TModeTexts.h"

#include <QObject>

#include <functional>
#include <vector>

class QLabel;
class QSplitter;
class QStatusBar;
class QTabWidget;

// What the window shows of the display mode: the caption, the title above
// the shown tab's list, the height of each tab's mode area (kept in the
// settings), the usage tip of a mode the user picks, and the selection
// status line in the status bar, which it owns. It reads the context and
// asks each tab for its header label and splitter; a tab without them (not
// built yet) is left alone.
//
// GUI thread only.
class TModeDisplay final : public QObject {
  Q_OBJECT

 public:
  // One tab of the left panel, as the display sees it.
  struct TTab {
    // The display mode it shows now: 1 search results, 2 catalog files,
    // 3 folder files, 4 favorites.
    std::function<int()> mode;
    std::function<QLabel*()> header;
    // Between its mode area (first) and its list (second).
    std::function<QSplitter*()> splitter;
    // Where the settings keep its mode area's height.
    int TSettings::*height = nullptr;
  };
  struct THooks {
    std::vector<TTab> tabs;  // in tab order
    // The folder listed on the Folders tab, and the same as it is shown.
    std::function<QString()> folder;
    std::function<QString()> shownFolder;
    // The favorites list shown, and whether it is the default one.
    std::function<QString()> favoritesName;
    std::function<bool()> defaultFavorites;
  };

  TModeDisplay(const TMainServices& services, QTabWidget* tabs, QStatusBar* statusBar, THooks hooks);

  // The caption and the shown tab's header title; the others' are reset.
  void updateCaption();
  // The selection status line ("Selected: n of t") of the list shown.
  void updateSelectionStatus();
  // "Selected files from %s" / "All files in %s" for the list shown.
  QString selectionDescription(bool selectedOnly) const;
  // What full-screen viewing says past the last file of the list shown.
  QString endOfListText() const;

  // From now on each tab keeps its mode area's height; once the window has
  // its settings and its tab.
  void startModeHeights();
  // The shown tab's height into the settings.
  void collectModeHeights();

 private:
  TModeTexts::TPlace modePlace() const;
  const TTab* tab(int index) const;
  void rememberModeHeight(int tab);
  void restoreModeHeight(int tab);
  void requestModeNote();

  TMainServices mServices;
  QTabWidget* mTabs;
  THooks mHooks;
  QLabel* mSelectionStatus;
  // Heights are kept only once the window has its settings and tab.
  bool mModeHeightsReady = false;
  int mShownTab = -1;
  bool mTabPickedByUser = false;
};
