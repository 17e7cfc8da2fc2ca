#pragma once

#include "app/TMainServices.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QWidget;
class TViewerPage;

// The zoom and full screen of the viewer page: the zoom code of the shown
// file (its fit rules or a fixed percentage) and the steps, the Zoom menu and
// the fit commands (made through the command table), the zoom label and the
// fit mode's picture in the status bar, the full-size reload of a picture
// decoded small for speed (posted by the idle pass), and full screen and
// hide-all. Full screen changes the window only through TWindow.
//
// GUI thread only. Zoom commands do nothing without a shown picture; full
// screen fails with an empty file list.
class TZoomCommands final : public QObject {
  Q_OBJECT
 public:
  // The window's parts the commands go into and full screen changes.
  struct TWindow {
    QMenu* viewMenu = nullptr;        // the Zoom menu and the fit commands go at its end
    QToolBar* mainBar = nullptr;      // zoom in, zoom out and full screen
    QStatusBar* statusBar = nullptr;  // the zoom label; back at the bottom edge in hide-all
    QWidget* menuBar = nullptr;       // hidden in full screen
    // The window's tool bars; back at the top edge in hide-all.
    std::function<QList<QWidget*>()> toolBars;
    // A tool window that makes room in full screen and comes back with the
    // bars (null: none).
    std::function<QWidget*()> sideWindow;
    // The window full screen with its left panel hidden (true), or back as
    // it was (false).
    std::function<void(bool on)> windowFullScreen;
  };

  TZoomCommands(TViewerPage& page, const TMainServices& services, TWindow window);

  // The shown picture's zoom relative to its own pixels; -1 without one.
  int currentDisplayZoom() const;
  // A fixed zoom in percent of the picture's own size.
  void zoomTo(int percent);
  // One zoom step in or out (a picture decoded small is reloaded at full
  // size once the step needs more than its pixels).
  void zoomInOut(bool in);
  // Full screen: fails with an empty file list. Leaving also leaves hide-all.
  bool setFullScreenMode(bool on);
  // Full screen with the tool bars and the status bar hidden too.
  void setHideAll(bool on);
  bool fullScreenMode() const { return mFullScreen; }
  bool hideAllMode() const { return mHideAll; }

  // A new file: the zoom code from the fit settings.
  void resetZoomForNewFile();
  // Applies the zoom code to the shown picture and refreshes the label.
  void updateDisplaySize();
  // The full-size reload asked for by the zoom (the idle pass posts it).
  void reloadFullSize();
  // The zoom menu, steps and label follow the picture shown (none: off and empty).
  void updateZoomCommands();

 private:
  // After a full-screen command that did not go: its check mark as the
  // window is, and "There are no files to display." for an empty list.
  void refusedFullScreen();
  void buildCommands();
  // The zoom code of a new file from the fit settings: -1 own size, -3
  // shrink, -4 stretch, -5 both; a positive code is a fixed percentage.
  int defaultZoomCode() const;
  void viewZoomChanged();
  // Asks for the full-size reload of a reduced picture once the view zoom
  // passes 99 %; true when one is asked for or on its way. command: the
  // zoom came from a zoom command, not from a new file or the wheel.
  bool fastImageToOriginal(double viewZoom, bool command);
  // Whether the shown picture may be loaded at its own size: always within
  // the memory budget; past it only on a person's yes to a zoom command
  // (the default answer is no).
  bool fullSizeAllowed(bool command);
  void toggleFit(bool stretch);
  // An animation or a PDF page shown at the zoom code in force.
  void applyDocumentZoom();
  void pointerBands(bool top, bool bottom);
  // The menu bar, the status bar and the tool bars.
  QList<QWidget*> fullScreenBars() const;

  TViewerPage& mPage;
  TMainServices mServices;
  TWindow mWindow;
  int mZoomCode = -1;             // of the shown file
  bool mZoomFromCommand = false;  // the view's zoom is being set by a command
  QString mFullSizeReloadOf;      // the file whose full-size reload is on its way
  QString mFullSizeAnswered;      // the file past the budget whose full-size question was answered
  QMenu* mZoomMenu = nullptr;
  QActionGroup* mZoomSteps = nullptr;
  QAction* mActZoomIn = nullptr;
  QAction* mActZoomOut = nullptr;
  QAction* mActStretch = nullptr;
  QAction* mActShrink = nullptr;
  QAction* mActWrap = nullptr;
  QAction* mActFastLoading = nullptr;
  QAction* mActFullScreen = nullptr;
  QAction* mActLeaveFullScreen = nullptr;
  QLabel* mZoomLabel = nullptr;
  QLabel* mZoomMode = nullptr;
  bool mFullScreen = false;
  bool mHideAll = false;
  QHash<QWidget*, bool> mBarsBeforeFullScreen;  // shown or not when full screen began
};
