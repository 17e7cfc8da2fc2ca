#pragma once

class TdmCatalogData;

// What a new catalog entry gets once it is written: its category's default
// storage method (stored inside the catalog, or a false extension) and, as
// "DBThumbSetting" says, a stored thumbnail. The original of a file stored
// this way is left as it is: only the storage dialog's after-insertion choice
// renames or removes originals.
namespace TInsertionFollowUp {

// Makes the data module do this after every insertion.
void attach(TdmCatalogData& data);

}  // namespace TInsertionFollowUp
