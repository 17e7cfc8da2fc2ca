#pragma once

class TdmCatalogData;

// What a new catalog entry gets once it is written: its category's default
// storage method (stored inside the catalog, or a false extension) and, as
// "DBThumbSetting" says, a stored thumbnail.
namespace TInsertionFollowUp {

// What becomes of the original of a file stored this way: kept as it is, or
// as the storage dialog's after-insertion choice says (a person chose it;
// "AfterInsertDBFile", kept when unset).
enum class Originals { Keep, AsChosen };

// Makes the data module do this after every insertion.
void attach(TdmCatalogData& data, Originals originals = Originals::Keep);

}  // namespace TInsertionFollowUp
