#pragma once

#include "common/TStatus.h"

#include <QString>

#include <atomic>

class TSqlDatabase;

// The text index behind substring search in file names, descriptions and
// custom fields: an FTS5 trigram table over the case-folded texts (ufold), one
// row per File row with the same rowid (FileID).
//
// Folding and splitting a name into trigrams costs more than writing its
// entry, so the index is not kept per row. It holds every entry up to a mark
// (the FileID in vkl_file_search_state, never above the highest FileID
// there is); newer entries are simply not in it yet, and as FileIDs are
// handed out above every one used before, adding an entry notes nothing. Triggers note, in vkl_file_search_pending, each indexed entry that is
// changed or deleted, with the texts the index holds for it (a contentless
// index can only forget a row given the texts it was made from). catchUp()
// brings the index up to date in one statement per kind of change; a text
// search calls it first, and while it cannot (a catalog opened read-only, or
// busy) the search takes the noted and newer entries as candidates too.
//
// It only narrows a search to candidates: the search itself still compares
// the real column, so the index can never add a row the plain comparison
// would not find. A catalog without the index (read-only, not yet migrated)
// is searched by scanning.
namespace TCatalogSearchIndex {

inline constexpr char kTable[] = "vkl_file_search";
inline constexpr char kPendingTable[] = "vkl_file_search_pending";
inline constexpr char kStateTable[] = "vkl_file_search_state";
// Columns of the index, named as the File table's columns they fold.
inline constexpr char kColumns[] = "Filename, Description, CustomFields";

// Migration step: creates the index, its queue and their triggers when
// missing, and replaces the per-row triggers of older catalogs; adds the
// covering index (KeywordID, FileID) of the Link table that keyword searches
// read. Runs inside the caller's transaction. An index kept by the older
// triggers is complete; a new one starts empty and is filled by catchUp().
TStatus addSearchIndex(TSqlDatabase& db);

// True when the catalog has the index.
bool exists(TSqlDatabase& db);

// True when entries were added, changed or deleted since the last catchUp().
bool behind(TSqlDatabase& db);

// Brings the index up to date in one transaction. The cancel flag, when
// given, stops it (nothing is then changed).
TStatus catchUp(TSqlDatabase& db, const std::atomic_bool* cancel = nullptr);

// The condition that narrows the File table D to the candidates of one bound
// index phrase, or empty when the catalog has no index. While the index is
// behind, the noted and newer entries are candidates as well.
QString candidates(TSqlDatabase& db);

}  // namespace TCatalogSearchIndex
