#include "TInsertionFollowUp.h"

#include "TCatalogThumbs.h"
#include "catalog/TdmCatalogData.h"
#include "formats/TFormatRegistry.h"
#include "platform/TSettingsStore.h"
#include "storage/TFileStorage.h"

namespace TInsertionFollowUp {

void attach(TdmCatalogData& data) {
  data.setInsertionFollowUp([&data](qint64 fileID) {
    // Both steps are skipped at the cost of a settings lookup when they are
    // off, as they are by default: a scan of many files pays nothing more.
    const TFormatRegistry* formats = data.formatRegistry();
    bool anyKept = false;
    for (int type = 0; formats && type < static_cast<int>(VKLType::Unsupported); ++type) {
      const int method = formats->GetDefaultStorageMethod(static_cast<VKLType>(type));
      anyKept |= method == TFileStorage::kStored || method == TFileStorage::kFalseExtension;
    }
    if (anyKept) {
      if (const auto entry = data.fileEntry(fileID)) {
        const int method = formats->GetDefaultStorageMethod(FileTypeToVKLType(entry->VKLFileType));
        if (method == TFileStorage::kStored || method == TFileStorage::kFalseExtension)
          (void)TFileStorage(data).changeStorageMethod(fileID, method);
      }
    }
    if (data.settings().readInt(QString(), QStringLiteral("DBThumbSetting"), 0) != 0)
      (void)TCatalogThumbs(data).createDBThumb(fileID, true);
  });
}

}  // namespace TInsertionFollowUp
