#pragma once

#include "common/TStatus.h"

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <functional>

class TdmCatalogData;

// The Find File search: files on disk whose name matches a mask and whose
// content or catalog description holds a text. The walk is TDiskScan's
// (links to folders never followed, "/" refused, so /proc, /sys and /dev are
// never walked). A search goes on from the last hit: files are skipped until
// that one has been passed.
//
// Runs on the caller's thread; stop() may be called from any thread.
class TFindFile {
  Q_DECLARE_TR_FUNCTIONS(TFindFile)

public:
  enum class Method { Content = 0, Description = 1, ContentAndDescription = 2 };
  struct TQuery {
    QString mask;    // as typed
    QString text;
    QString folder;
    bool subfolders = true;
    bool matchCase = false;
    Method method = Method::Content;
  };

  explicit TFindFile(TdmCatalogData* catalog = nullptr) : mCatalog(catalog) {}

  // The mask a typed one stands for: as typed when it holds "*", "*.*" when
  // empty, else "*" + text + "*.*".
  static QString effectiveMask(const QString& typed);
  // Case-insensitive; a mask ending in ".*" also takes a name without a dot.
  static bool maskMatches(const QString& mask, const QString& name);
  // True when neither a name nor a text narrows the search.
  static bool nothingToFind(const TQuery& query);

  // Finds the first hit after `after` (empty: from the start; a file that is
  // gone: from the start too). onFile sees every file looked at. Ok with an
  // empty hit when none is left; Cancelled after stop(); the walker's error
  // when the folder cannot be searched.
  TStatus findNext(const TQuery& query, const QString& after, QString& hit,
                   const std::function<void(const QString&)>& onFile = {});
  void stop() { mStop.store(true); }

private:
  bool isHit(const TQuery& query, const QString& fullName) const;

  TdmCatalogData* mCatalog;
  std::atomic<bool> mStop{false};
};
