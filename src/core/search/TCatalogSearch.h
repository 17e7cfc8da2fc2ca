#pragma once

#include "TSearchQuery.h"

#include "catalog/TKeywordTree.h"
#include "common/TStatus.h"

#include <QCoreApplication>

#include <atomic>
#include <functional>

class TSqlDatabase;
class TdmCatalogData;

// The Database tab's searches: keywords (any, all, excluded), text in file
// names, descriptions and custom fields, and file contents, narrowed by the
// record filter. Every value reaches SQL as a bound parameter; the statement
// texts are fixed and chosen only by the query's enums and list sizes.
//
// A search reads through a connection of its own, opened read-only, so it can
// run on a worker thread, writes nothing through it (content matches go to a
// temporary table of that connection) and is stopped through a cancel flag.
// Only a text search of names, descriptions or custom fields may first bring
// the catalog's text index up to date (TCatalogSearchIndex::catchUp).
// What a worker needs to run a search away from the data module.
struct TSearchSource {
  QString directory;  // the catalog folder
  bool shared = false;
  QString wildcard;  // what a leading "%" of a stored folder stands for
};

struct TSearchControl {
  const std::atomic_bool* cancel = nullptr;
  // Percent done, called on the searching thread.
  std::function<void(int percent)> progress;
};

class TCatalogSearch {
  Q_DECLARE_TR_FUNCTIONS(TCatalogSearch)
 public:
  explicit TCatalogSearch(TdmCatalogData& data);

  TSearchSource source() const;

  // Checks a query before anything runs: ok, or the message to show
  // ("You have not selected any keywords to search for!").
  static TStatus checkQuery(const TSearchQuery& query);

  // The conditions over the file table "D" that a catalog list of the
  // query's mode shows: the files without keywords in that mode, then the
  // type filter and the date/size filter; "?" for each value appended.
  static void appendListConditions(const TSearchQuery& query, QStringList& where, QVariantList& values);

  // Runs a query on the catalog's current state; rows in display order.
  // Cancelled when the flag was set; then rows is empty.
  static TStatus run(const TSearchSource& source, const TSearchQuery& query, QList<TSearchRow>& rows,
                     const TSearchControl& control = {});
  // The same, on the data module's catalog, on this thread.
  TStatus run(const TSearchQuery& query, QList<TSearchRow>& rows, const TSearchControl& control = {});

  // The IDs selected in a keyword tree, each once, in visiting order. A group
  // node counts as selected with all its keywords when groupTakesAll is set;
  // otherwise only its selected children are taken.
  static QList<qint64> generateKeywordList(const TKeywordTree& tree,
                                           const std::function<bool(const TKeywordNode&)>& selected,
                                           bool groupTakesAll = true);

  // Marks, in the connection's temporary table, the files whose content holds
  // the text: text files, common documents and MP3/WMA files, on disk or
  // stored in the catalog. Other files are never opened.
  static TStatus contentSearchOnDBFiles(TSqlDatabase& db, const QString& wildcard, const QString& text,
                                        bool matchCase, const TSearchControl& control);

 private:
  TdmCatalogData& mData;
};
