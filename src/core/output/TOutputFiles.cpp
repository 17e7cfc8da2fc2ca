/*
 * Builds one item per listed file, in order. A found catalog entry supplies description, size,
 * date, category and storage method; otherwise the disk and the format registry do. The readable
 * file path is chosen last, by storage method.
 */
#include "TOutputFiles.h"

#include "catalog/TdmCatalogData.h"
#include "formats/TFormatRegistry.h"
#include "storage/TFileStorage.h"

#include <QFileInfo>

namespace TOutputFiles {

QList<TOutputItem> items(const QList<TListedFile>& files, TdmCatalogData* catalog,
                         const TFormatRegistry& formats, bool extract) {
  QList<TOutputItem> result;
  result.reserve(files.size());
  for (const TListedFile& listed : files) {
    TOutputItem item;
    item.name = listed.name;
    item.fullName = listed.fullName;
    item.storageMethod = listed.storageMethod;
    item.fileID = listed.fileID;
    // The ID is looked up by full name only when the list never looked it up; any other value is
    // kept.
    if (catalog && item.fileID == TFileRecord::kNotLookedUp)
      item.fileID = catalog->fullNameToFileID(listed.fullName);
    std::optional<TdmCatalogData::TFileEntry> entry;
    if (catalog && item.fileID > 0) entry = catalog->fileEntry(item.fileID);
    if (entry) {
      item.description = entry->Description;
      item.size = entry->FileSize;
      item.date = entry->FileDate;
      item.vklFileType = entry->VKLFileType;
      item.storageMethod = entry->StorageMethod;
    } else {
      // Without an entry the item counts as uncatalogued, with ID -1, so the extract step below
      // skips it.
      item.fileID = -1;
      const QFileInfo info(listed.fullName);
      if (info.isFile()) {
        item.size = info.size();
        item.date = info.lastModified();
      }
      item.vklFileType = static_cast<int>(VKLTypeToFileType(formats.getvkltype(listed.name)));
    }
    // Storage method 1 leaves file empty unless extract is set and the catalog yields a readable
    // copy; every other method uses the listed path, even when that file is missing.
    if (item.storageMethod == 1) {
      if (extract && catalog && item.fileID > 0 &&
          !TFileStorage(*catalog).readableFile(item.fileID, item.file))
        item.file.clear();
    } else {
      item.file = listed.fullName;
    }
    result.append(item);
  }
  return result;
}

}  // namespace TOutputFiles
