#pragma once

#include "app/TAdvisoryNotes.h"
#include "app/TMainServices.h"
#include "app/TSettings.h"

#include <QObject>

#include <array>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QSplitter;
class QToolBar;
struct TScanReport;

// The window's bars and view commands: the tool bars of the toolbar setting
// and their switches under View > Toolbars (the status and menu bars among
// them), the simplified interface (which commands it hides or shows, by
// object name), Reset Settings and Reset Display Settings, the advisory
// notes and the end-of-scan summary. The bars and menus are the window's;
// this class makes and arranges them.
//
// GUI thread only. Nothing here fails: a note without text is not shown.
class TMainView final : public QObject {
  Q_OBJECT

 public:
  // Makes the tool bars in window (entry 0 "Main" first); splitter holds
  // the tabs and the viewer side by side.
  TMainView(const TMainServices& services, QMainWindow& window, QSplitter* splitter);

  // Fills the View menu: the bar switches, Reset Settings, Reset Display Settings.
  void buildViewMenu(QMenu* view);
  QMenu* viewMenu() const { return mViewMenu; }
  // The tool bar of a toolbar entry (0 "Main" ... 16); null for the status
  // bar, the menu bar and the bars of the secondary display window.
  QToolBar* toolbar(int entry) const { return mToolbars[static_cast<size_t>(entry)]; }
  // The View menu's switch of a toolbar entry.
  QAction* toolbarSwitch(int entry) const { return mToolbarSwitches[static_cast<size_t>(entry)]; }
  // Shows the bars the settings ask for, in their icon size and style.
  void applyToolbars();

  // The simplified interface: fewer commands, thumbnails first. With refresh
  // the bars follow at once.
  void setSimpleUser(bool on, bool refresh);
  bool simpleUser() const { return mSimpleUser; }

  // "Reset Settings" (Shift+Esc): undoes the first thing that applies, else
  // asks and resets the whole view.
  void resetSettingsCommand();
  // Full-screen display, which Reset Settings leaves before anything is
  // asked: whether it is on, and leaving it (the viewer's).
  void setFullScreenDisplay(std::function<bool()> shown, std::function<void()> leave) {
    mFullScreenShown = std::move(shown);
    mLeaveFullScreen = std::move(leave);
  }
  // Tool bars, window and panel sizes back to their defaults.
  void resetEverything();

  TAdvisoryNotes& notes() { return mNotes; }
  // Shows an advisory note when its flags allow.
  void showNote(int note, int option);
  // Shows the end of a scan: what was added, updated, removed and skipped.
  void showScanSummary(const TScanReport& report, const QString& title);

 private:
  void applyPanels();

  TMainServices mServices;
  QMainWindow& mWindow;
  QSplitter* mSplitter;
  QMenu* mViewMenu = nullptr;
  std::array<QToolBar*, TSettings::kToolbarCount> mToolbars{};
  std::array<QAction*, TSettings::kToolbarCount> mToolbarSwitches{};
  bool mSimpleUser = false;
  TAdvisoryNotes mNotes;
  std::function<bool()> mFullScreenShown;
  std::function<void()> mLeaveFullScreen;
};
