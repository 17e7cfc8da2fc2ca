#pragma once

#include "app/TKeyMap.h"

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// The main window's key preview: every key pressed in the window (or its
// docks) is put to the key map before the focused widget or a menu shortcut
// sees it. A key the map takes is claimed at the shortcut stage (so no menu
// shortcut acts on it as well) and carried out at the press; any other key
// goes on untouched, so typing in a text field always types.
//
// GUI thread only.
class TKeyRouter final : public QObject {
  Q_OBJECT

 public:
  struct THooks {
    // What kind of widget has the focus.
    std::function<TKeyMap::Focus(QWidget* focus)> focusOf;
    // The window's situation now.
    std::function<TKeyMap::Situation()> situation;
    // Carries a decision out (a command, scrolling, the browse direction).
    std::function<void(const TKeyMap::Decision&)> carryOut;
  };

  // Watches the keys of window's widgets (installed on the application).
  TKeyRouter(QWidget* window, THooks hooks);
  ~TKeyRouter() override;

  // The map's decision for a key event in the window now.
  TKeyMap::Decision decide(const QKeyEvent& event, QWidget* focus) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* mWindow;
  THooks mHooks;
};
