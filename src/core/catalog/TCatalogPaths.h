#pragma once

#include <QString>

// The folders the catalog store works with, passed in so that tests can put
// them anywhere. Each ends with "/".
struct TCatalogPaths {
  QString programFolder;  // the "%" of "DBPath" and the first place a catalog is looked for
  QString programData;    // "example.sdl" and the "examples/" pictures
  QString userData;       // "DB/" (the default catalog) and "dbrecent.dat"
  QString state;          // the start-up log

  // The running program's folders.
  static TCatalogPaths standard();
  // The default catalog folder: userData + "DB/".
  QString defaultCatalog() const { return userData + QStringLiteral("DB/"); }
};
