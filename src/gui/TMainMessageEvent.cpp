/*
 * Registers the posted-message event type once, on first use, and returns it thereafter.
 */
#include "TMainMessageEvent.h"

QEvent::Type TMainMessageEvent::eventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}
