#pragma once

#include "common/TStatus.h"

#include <QImage>
#include <QString>
#include <QStringList>

// Scanners through SANE: the devices it knows, their paper sources, and the
// pictures scanned from one of them (one from the glass, every page from a
// document feeder). What a device sends is outside input: its sizes are checked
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
  // The paper sources the device offers ("Flatbed", "Automatic Document
  // Feeder"); empty when it offers no choice or cannot be opened.
  QStringList sources(const QString& name);
  // Whether a source feeds pages one after another (a document feeder).
  static bool isFeeder(const QString& source);
  // Scans from the device (the first found when name is empty) and the
  // source (the device's own when empty): one picture, or from a feeder
  // every page until it is empty. A failure midway keeps the pages before it
  // in images.
  TStatus scan(const QString& name, const QString& source, QList<QImage>& images);

  // What a device says of the frame it sends (SANE's parameters).
  struct TFrame {
    int format = 0;  // 0 grey, 1 RGB; other formats (one colour a frame) are not read
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1;  // -1: not known beforehand
    int depth = 8;   // 1, 8 or 16 bits a sample
  };
  // Whether a frame can be read at all, before its bytes are.
  static TStatus checkFrame(const TFrame& frame);
  // The picture of a frame's bytes: whole lines only, as many as came (at
  // most the lines announced).
  static TStatus frameToImage(const TFrame& frame, const QByteArray& data, QImage& image);

 private:
  TStatus mStatus;
  bool mStarted = false;
};
