#pragma once

#include "common/TStatus.h"

#include <QCoreApplication>

class TdmCatalogData;

// The unassigned-files list ("No Keywords"): the catalog's files whose
// snapshot flag ExtraBoolean1 is false. KeywordAssigned is the live flag kept
// by keyword assignment; the snapshot takes it only when asked, so a file
// that gets keywords stays listed until then.
//
// GUI thread, over the open catalog it is given.
class TUnassignedFiles {
  Q_DECLARE_TR_FUNCTIONS(TUnassignedFiles)

public:
  explicit TUnassignedFiles(TdmCatalogData& catalog) : mCatalog(catalog) {}

  // Whether the catalog may be written; a read-only one keeps its snapshot.
  bool writable() const;
  // "Hide Newly Assigned Files": the snapshot takes the live flags. Nothing
  // is written to a read-only catalog (ReadOnly).
  TStatus updateSnapshot();
  // "Rebuild Unassigned Files List": KeywordAssigned recomputed from the
  // keyword links, then the snapshot taken; one transaction.
  TStatus rebuild();

private:
  TdmCatalogData& mCatalog;
};
