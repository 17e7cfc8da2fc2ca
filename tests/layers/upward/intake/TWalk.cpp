// Allowed: the intake sits above the catalog and uses its own folder.
#include "TWalk.h"
#include "catalog/TdmCatalogData.h"
#include "intake/TFolderListing.h"
