#pragma once

#include "app/TMainServices.h"
#include "viewer/TWebHistory.h"

#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QToolBar;
class QWebEngineLoadingInfo;
class TViewerPage;

// The web tool bar (the "Internet" bar): Back, Next, Stop, Refresh, Home,
// the address box "cmbWeb" with its history (TWebHistory) and Go. An
// address naming a file or folder on disk is shown as one given from
// outside; anything else opens in the viewer's web pane. Back and Next
// follow the pane's own history while a web address is shown, else the
// box's.
// GUI thread only.
class TWebCommands final : public QObject {
  Q_OBJECT
 public:
  struct THooks {
    // Shows a file or lists a folder, as when given from outside.
    std::function<void(const QString& path)> showLocal;
  };

  TWebCommands(const TMainServices& services, TViewerPage& viewer, QToolBar* bar, THooks hooks,
               QObject* parent);

  QComboBox* addressBox() const { return mBox; }
  const TWebHistory& history() const { return mHistory; }
  // Go: the address in the box (Enter, the Go button, an item chosen).
  void go();

 private:
  void load(const QString& text, bool fromHistory);
  // Back (or Next): in the web pane's history, else in the box's.
  void step(bool forward);
  void refresh();
  void home();
  // The box names a file or folder on disk (its full path; else empty).
  QString localPath(const QString& text) const;
  bool webAddressShown() const;
  // The web pane can step back (or forward) to a page of its own.
  bool webStep(bool forward) const;
  void loadingChanged(const QWebEngineLoadingInfo& info);
  void fillBox();

  TMainServices mServices;
  TViewerPage& mViewer;
  QToolBar* mBar = nullptr;
  THooks mHooks;
  QComboBox* mBox = nullptr;
  TWebHistory mHistory;
  QString mPending;  // the address being loaded from the box
};
