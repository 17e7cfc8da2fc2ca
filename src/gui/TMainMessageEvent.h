#pragma once

#include "app/TMainState.h"

#include <QEvent>

// A posted main-window message (2023-2047) with its two values.
class TMainMessageEvent final : public QEvent {
public:
  static QEvent::Type eventType();

  explicit TMainMessageEvent(const TPostedMessage& message) : QEvent(eventType()), mMessage(message) {}
  const TPostedMessage& message() const { return mMessage; }

private:
  TPostedMessage mMessage;
};
