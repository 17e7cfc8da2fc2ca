/*
 * Creates the window's QActions from TCommand descriptions and keeps them by object name, in the
 * order they were added, each with an optional predicate for when it may act. add() builds and
 * wires one action, then passes it to adopt(), the only place an entry is recorded. run() and
 * updateStates() call those predicates before acting or refreshing.
 */
#include "TCommandTable.h"

#include "TIcons.h"

#include <QAction>
#include <QWidget>

#include <utility>

TCommandTable::TCommandTable(QWidget* owner) : QObject(owner), mOwner(owner) {}

QAction* TCommandTable::add(TCommand command) {
  // The owner is the parent, so the action lives as long as the owner widget does.
  auto* action = new QAction(command.text, mOwner);
  action->setObjectName(command.id);
  if (!command.shortcut.isEmpty()) action->setShortcut(command.shortcut);
  if (!command.icon.isEmpty()) action->setIcon(TIcons::get(command.icon));
  if (!command.hint.isEmpty()) {
    action->setStatusTip(command.hint);
    action->setToolTip(command.hint);
  }
  action->setCheckable(command.checkable);
  // The action is the connection's context, so the handler is dropped when the action is
  // destroyed.
  if (command.run) connect(action, &QAction::triggered, action, std::move(command.run));
  // A shortcut works while the window is active, wherever the focus is in it.
  mOwner->addAction(action);
  // An empty or repeated id is not recorded; the action is still returned and still answers its
  // shortcut, but action(id) will not find it.
  adopt(action, std::move(command.enabled));
  return action;
}

void TCommandTable::adopt(QAction* action, std::function<bool()> enabled) {
  if (!action || action->objectName().isEmpty()) return;
  // On a duplicate id the first action stays.
  if (mActions.contains(action->objectName())) return;
  mActions.insert(action->objectName(), action);
  mOrder.append(action);
  if (enabled) mEnabled.insert(action, std::move(enabled));
}

void TCommandTable::enableWhen(const QString& id, std::function<bool()> enabled) {
  // An unknown id is ignored; an existing predicate is replaced.
  if (QAction* action = mActions.value(id)) mEnabled.insert(action, std::move(enabled));
}

QAction* TCommandTable::action(const QString& id) const {
  return mActions.value(id);
}

bool TCommandTable::run(const QString& id) {
  QAction* action = mActions.value(id);
  if (!action) return false;
  // The predicate is asked again just before triggering, so a state left over from the last
  // updateStates() does not decide. Without a predicate, the action's current enabled flag
  // decides.
  if (const auto enabled = mEnabled.find(action); enabled != mEnabled.end())
    action->setEnabled(enabled.value()());
  if (!action->isEnabled()) return false;
  action->trigger();
  return true;
}

void TCommandTable::updateStates() {
  // Actions without a predicate keep whatever enabled state they have.
  for (auto it = mEnabled.cbegin(); it != mEnabled.cend(); ++it) it.key()->setEnabled(it.value()());
}
