#include "TKeyRouter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

TKeyRouter::TKeyRouter(QWidget* window, THooks hooks)
    : QObject(window), mWindow(window), mHooks(std::move(hooks)) {
  qApp->installEventFilter(this);
}

TKeyRouter::~TKeyRouter() {
  qApp->removeEventFilter(this);
}

TKeyMap::Decision TKeyRouter::decide(const QKeyEvent& event, QWidget* focus) const {
  TKeyMap::Press press;
  press.key = static_cast<Qt::Key>(event.key());
  press.modifiers = event.modifiers() & ~Qt::KeypadModifier;
  press.keypad = event.modifiers().testFlag(Qt::KeypadModifier);
  press.autoRepeat = event.isAutoRepeat();
  press.focus = mHooks.focusOf(focus);
  press.situation = mHooks.situation();
  return TKeyMap::decide(press);
}

bool TKeyRouter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
  // Only keys meant for this window: a dialog or another window keeps its own.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != mWindow || QApplication::activeModalWidget()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const TKeyMap::Decision decision = decide(*key, widget);
  const bool claimed = decision.consumed || !decision.command.isEmpty();
  if (type == QEvent::ShortcutOverride) {
    // Claimed keys come back as presses instead of reaching a menu shortcut.
    if (claimed) key->accept();
    return claimed;
  }
  if (!claimed && !decision.listNavigates && decision.browse == TKeyMap::Browse::Unchanged) return false;
  mHooks.carryOut(decision);
  // A key the list moves by itself goes on to it.
  return claimed && !decision.listNavigates;
}
