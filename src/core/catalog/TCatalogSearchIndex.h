#pragma once

#include "common/TStatus.h"

class TSqlDatabase;

// The text index behind substring search in file names, descriptions and
// custom fields: an FTS5 trigram table over the case-folded texts (ufold), one
// row per File row with the same rowid (FileID). Triggers on the File table
// keep it in step with every insert, change and delete, whoever makes them.
//
// It only narrows a search to candidates: the search itself still compares
// the real column, so the index can never add a row the plain comparison
// would not find. A catalog without the index (read-only, not yet migrated)
// is searched by scanning.
namespace TCatalogSearchIndex {

inline constexpr char kTable[] = "vkl_file_search";
// Columns of the index, named as the File table's columns they fold.
inline constexpr char kColumns[] = "Filename, Description, CustomFields";

// Migration step: creates the index and its triggers when missing and fills
// it from the File table, and adds the covering index (KeywordID, FileID) of
// the Link table that keyword searches read. Runs inside the caller's
// transaction.
TStatus addSearchIndex(TSqlDatabase& db);

// True when the catalog has the index.
bool exists(TSqlDatabase& db);

}  // namespace TCatalogSearchIndex
