#pragma once

#include <QSpinBox>
#include <QString>

// Small steps the output dialogs build their forms with: each widget gets the
// object name tests and settings find it by. GUI thread only.
namespace TNamedWidgets {

template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

inline QSpinBox* spin(int low, int high, int value, const char* name) {
  auto* box = named(new QSpinBox, name);
  box->setRange(low, high);
  box->setValue(value);
  return box;
}

}  // namespace TNamedWidgets
