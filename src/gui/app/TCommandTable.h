#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;

// One command of the main window: made once, then placed in menus, tool
// bars and pop-up menus and reached by its shortcut or by the window's key
// map, all through the same action.
struct TCommand {
  QString id;                     // the action's object name, "act..."
  QString text;                   // the menu text, with its "&" letter
  QKeySequence shortcut;          // none when empty
  QString icon;                   // a freedesktop icon name; none when empty
  QString hint;                   // status tip and tool tip
  std::function<void()> run;      // what it does
  std::function<bool()> enabled;  // when it can act now; always when unset
  bool checkable = false;
};

// The window's table of commands (an action registry). Every command of the
// window is in it: made here with add(), or, for the tool windows that make
// their own, adopted. Menus, tool bars, pop-up menus and the key map take
// the actions from here by id; the enabled states follow updateStates(),
// which the window calls when the list, the current file or the selection
// changes and before a menu opens.
//
// GUI thread only. Unknown ids are a programming error: action() returns
// null and run() returns false.
class TCommandTable final : public QObject {
  Q_OBJECT

 public:
  // The actions are children of owner and act with its shortcuts (window-wide).
  explicit TCommandTable(QWidget* owner);

  QAction* add(TCommand command);
  // Takes an action made elsewhere into the table (a tool window's
  // commands, a dock's switch); its handler is whatever it is connected to.
  void adopt(QAction* action, std::function<bool()> enabled = {});

  // Says when a command already in the table can act.
  void enableWhen(const QString& id, std::function<bool()> enabled);

  QAction* action(const QString& id) const;
  bool contains(const QString& id) const { return mActions.contains(id); }
  // Every command in the order it was added.
  const QList<QAction*>& actions() const { return mOrder; }
  // Runs the command when it is enabled now; false when it is not (or unknown).
  bool run(const QString& id);
  // Asks each command whether it can act now.
  void updateStates();

 private:
  QWidget* mOwner;
  QHash<QString, QAction*> mActions;
  QHash<QAction*, std::function<bool()>> mEnabled;
  QList<QAction*> mOrder;
};
