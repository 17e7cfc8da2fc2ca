#pragma once

#include "common/TStatus.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

// One of the program's data files beside the binary ("formats.sdl" and its
// kin): sections in square brackets, then "key=value" lines. Section and key
// names are matched without regard to case; the first of two equal keys wins;
// lines starting with ";" are comments; values are trimmed and lose one pair
// of surrounding double quotes.
//
// Owns the parsed values. Any thread, one at a time. Files larger than
// kMaxSize are refused before they are read.
class TSdlFile {
public:
  static constexpr qint64 kMaxSize = 1 << 20;

  // NotFound when the file is missing, IoError when it cannot be read,
  // Invalid when it is too large. On failure the file holds nothing.
  TStatus load(const QString& path);
  // Parses text that is already in memory (replaces what was held).
  void parse(const QByteArray& bytes);

  bool contains(QStringView section, QStringView key) const;
  QString value(QStringView section, QStringView key, const QString& defaultValue = {}) const;

private:
  QHash<QString, QHash<QString, QString>> mSections;  // folded names
};
