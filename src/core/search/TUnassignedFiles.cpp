/*
 * Writes the two flags behind the unassigned-files list. updateSnapshot copies the live
 * KeywordAssigned into the snapshot ExtraBoolean1. rebuild first recomputes KeywordAssigned from
 * whether any vkl_link row names the file, then takes the snapshot, both inside one transaction
 * that is committed only if both succeed. Both refuse when the catalog is inactive or read-only.
 */
#include "TUnassignedFiles.h"

#include "catalog/TdmCatalogData.h"
#include "common/TSqlTransaction.h"

namespace {

// IS NOT compares NULL as a value, so rows with a NULL flag are set too, while rows already equal
// are left unwritten.
const char kSnapshot[] = "UPDATE vkl_file SET ExtraBoolean1 = KeywordAssigned WHERE ExtraBoolean1 IS NOT KeywordAssigned";
const char kRecompute[] =
    "UPDATE vkl_file SET KeywordAssigned = EXISTS (SELECT 1 FROM vkl_link l WHERE l.FileID = vkl_file.FileID)"
    " WHERE KeywordAssigned IS NOT EXISTS (SELECT 1 FROM vkl_link l WHERE l.FileID = vkl_file.FileID)";

}  // namespace

bool TUnassignedFiles::writable() const {
  return mCatalog.active() && !mCatalog.dbRecord().readOnly && !mCatalog.fileTableReadOnly();
}

TStatus TUnassignedFiles::updateSnapshot() {
  if (!writable()) return TStatus::readOnly(tr("The catalog is read-only; the list stays as it is."));
  return mCatalog.db().execute(QLatin1String(kSnapshot));
}

TStatus TUnassignedFiles::rebuild() {
  if (!writable()) return TStatus::readOnly(tr("The catalog is read-only; the list stays as it is."));
  TSqlDatabase& db = mCatalog.db();
  TSqlTransaction transaction(db);
  if (!transaction.status()) return transaction.status();
  if (TStatus status = db.execute(QLatin1String(kRecompute)); !status) return status;
  if (TStatus status = db.execute(QLatin1String(kSnapshot)); !status) return status;
  // An early return above leaves without reaching commit.
  return transaction.commit();
}
