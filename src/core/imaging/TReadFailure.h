#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <new>

// The reason one of this folder's own picture readers gives up, thrown
// while it decodes.
struct TReadFailure {
  QString why;
};

// The picture decode() gives, or a null image with the reason in error: the
// reader's failure, or memory that ran out.
template <typename Decode>
QImage readGuarded(Decode decode, QString* error) {
  try {
    return decode();
  } catch (const TReadFailure& failure) {
    *error = failure.why;
  } catch (const std::bad_alloc&) {
    *error = QCoreApplication::translate("TReadFailure", "there is not enough memory for the picture");
  }
  return {};
}
