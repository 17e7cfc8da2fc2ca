#pragma once

#include "formats/VKLType.h"

#include <QString>

// The description of one file wherever the program handles "a file": the
// viewer's current file, a list entry, the file of a secondary window. A value
// type; catalogued or not.
//
// Identifiers: -1 means none, -5 means "not looked up yet".
struct TFileRecord {
  static constexpr qint64 kNotLookedUp = -5;

  qint64 FileID = -1;
  qint64 ListKey = -1;  // the entry's row in the list it came from
  QString FileName;     // without folder
  qint64 PathID = -1;
  QString Path;         // folder with a trailing "/"
  QString FullName;     // Path + FileName
  QString OriginalExtension;
  VKLType vklType = VKLType::Unsupported;
  // 0 linked, 1 stored in the catalog, 2 false extension, 3 inside a browsed
  // archive; -1 unknown; -5 not looked up yet.
  int StorageMethod = -1;
  bool InDatabase = false;
  bool IsNewDocument = false;
  bool Changed = false;
  bool FalseExtension = false;
  int DisplayScale = 1;
  int DisplayZoom = -1;

  void reset() { *this = TFileRecord{}; }
};
