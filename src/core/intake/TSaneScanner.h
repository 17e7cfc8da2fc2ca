#pragma once

#include "common/TStatus.h"

#include <QImage>
#include <QString>
#include <QStringList>

// Scanners through SANE: the devices it knows, and one picture scanned from
// one of them. What a device sends is outside input: its sizes are checked
// against what it said and against a cap before a byte is used.
//
// One object at a time per process (SANE itself is process-wide); main
// thread. The constructor starts SANE, the destructor ends it.
class TSaneScanner {
 public:
  TSaneScanner();
  ~TSaneScanner();
  TSaneScanner(const TSaneScanner&) = delete;
  TSaneScanner& operator=(const TSaneScanner&) = delete;

  TStatus status() const { return mStatus; }
  // The names of the devices found ("test:0", "epson2:libusb:001:004").
  QStringList devices();
  // Scans one picture from the device (the first found when name is empty).
  TStatus scan(const QString& name, QImage& image);

 private:
  TStatus mStatus;
  bool mStarted = false;
};
