/*
 * Checks that a catalog is open and active, then has TFileStorage extract the file's stored blob
 * by its fileID into a temporary copy whose path lands in copy. A closed catalog gives notFound
 * naming the file.
 */
#include "TStoredCopy.h"

#include "app/TMainServices.h"
#include "catalog/TdmCatalogData.h"
#include "search/TListedFile.h"
#include "storage/TFileStorage.h"

#include <QCoreApplication>

TStatus storedCopy(const TMainServices& services, const TListedFile& listed, QString& copy) {
  TdmCatalogData* catalog = services.catalog();
  if (!catalog || !catalog->active())
    return TStatus::notFound(QCoreApplication::translate("TStoredCopy", "%1 is kept in a catalog that is not open")
                                 .arg(listed.name));
  return TFileStorage(*catalog).extractTemporaryBlob(listed.fileID, copy);
}
