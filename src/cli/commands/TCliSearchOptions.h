#pragma once

#include "TCliCommand.h"
#include "common/TStatus.h"
#include "search/TCatalogSearch.h"

#include <QList>
#include <QString>
#include <QStringList>

class TdmCatalogData;

// The options of `search`, which every command that takes "the files of a
// search" shares: keywords, text, dates, sizes, storage and type.
namespace TCliSearchOptions {
struct TArguments {
  TSearchQuery query;
  QStringList any, all, exclude;
  bool haveText = false;
  // Whether any search option was given (else the whole catalog is meant).
  bool given = false;
};
QList<TCliOption> options();
// Reads the options; an error text for a usage error.
QString parse(const TCliArguments& arguments, TArguments& parsed);
// Turns keyword and group names into IDs and chooses the search's method;
// an error text for a name the catalog does not know.
QString prepare(TdmCatalogData& data, TArguments& parsed);
// Runs the search with a progress line; rows in the order the program shows them.
TStatus run(TCliContext& context, TdmCatalogData& data, const TSearchQuery& query, QList<TSearchRow>& found);
}  // namespace TCliSearchOptions
